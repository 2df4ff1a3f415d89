# CPack's last step (CPACK_POST_BUILD_SCRIPTS): each archive rewritten to the
# same bytes from the same files, each with the checksums of its files: the
# release archive's SHA256SUMS, the debug archive's SHA256SUMS-debug (both
# unpack into one folder). CPack then writes NAME.zip.sha256 beside each.
foreach(archive ${CPACK_PACKAGE_FILES})
  set(checksums --checksums SHA256SUMS-debug)
  if(archive MATCHES "/${CPACK_PACKAGE_FILE_NAME}\\.zip$")
    set(checksums --checksums SHA256SUMS)
  endif()
  execute_process(
    COMMAND ${CPACK_KX_REPRODUCIBLE_ZIP} ${archive} ${CPACK_PACKAGE_FILE_NAME} ${CPACK_KX_CHANGELOG}
      ${CPACK_PACKAGE_VERSION} ${checksums}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
