# CPack's last step (CPACK_POST_BUILD_SCRIPTS): each archive rewritten to the
# same bytes from the same files, the release archive with its SHA256SUMS
# (CPack then writes NAME.zip.sha256 beside each).
foreach(archive ${CPACK_PACKAGE_FILES})
  set(checksums)
  if(archive MATCHES "/${CPACK_PACKAGE_FILE_NAME}\\.zip$")
    set(checksums --checksums)
  endif()
  execute_process(
    COMMAND ${CPACK_KX_REPRODUCIBLE_ZIP} ${archive} ${CPACK_PACKAGE_FILE_NAME} ${CPACK_KX_CHANGELOG}
      ${CPACK_PACKAGE_VERSION} ${checksums}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
