# Installs one program without its debug info, or that debug info alone, at
# install time (so that every install and the archives get the same bytes):
#   binary       the program as built
#   part         stripped: the program, with a .gnu_debuglink to NAME.debug
#                debug:    NAME.debug, for the debug archive
#   destination  the folder below the install prefix
#   objcopy      the toolchain's objcopy
#   work         the build tree's folder for scratch folders
# A debugger finds NAME.debug beside the program (or in its .debug folder) and
# checks the link's CRC. SOURCE_DATE_EPOCH=0 keeps objcopy from writing the
# current time into the PE header, where the linker wrote none.
get_filename_component(name "${binary}" NAME)
# A folder per destination: installs and CPack runs of one build may overlap.
string(SHA1 run "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${destination}/${part}/${name}")
set(scratch "${work}/${run}")
file(MAKE_DIRECTORY "${scratch}")
set(objcopy_command ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${objcopy})
execute_process(COMMAND ${objcopy_command} --only-keep-debug "${binary}" "${scratch}/${name}.debug"
  COMMAND_ERROR_IS_FATAL ANY)
if(part STREQUAL "stripped")
  # The link names the debug file as given: run beside it, by name alone.
  execute_process(COMMAND ${objcopy_command} --strip-all --add-gnu-debuglink=${name}.debug "${binary}" "${name}"
    WORKING_DIRECTORY "${scratch}" COMMAND_ERROR_IS_FATAL ANY)
  file(INSTALL "${scratch}/${name}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${destination}" TYPE PROGRAM)
else()
  file(INSTALL "${scratch}/${name}.debug" DESTINATION "${CMAKE_INSTALL_PREFIX}/${destination}" TYPE FILE)
endif()
file(REMOVE_RECURSE "${scratch}")
