# The libraries that kxsearch's first use builds only after its first answer
# (scripts/kxsearch), each by scripts/bootstrap-NAME into build/third-party/NAME:
#   kx_find_later_library(NAME TARGET LIBRARY file INCLUDES dir... [DEFINITIONS def...] [LINKS lib...])
# From a find module: TARGET becomes the imported static library (paths under
# the library's folder) once its build is stamped; while it is missing, the
# package is not found and the build goes on without what it gives.
function(kx_find_later_library name target)
  cmake_parse_arguments(ARG "" "LIBRARY" "INCLUDES;DEFINITIONS;LINKS" ${ARGN})
  set(root ${PROJECT_SOURCE_DIR}/build/third-party/${name})
  if(NOT EXISTS ${root}/.complete)
    set(${CMAKE_FIND_PACKAGE_NAME}_FOUND FALSE PARENT_SCOPE)
    return()
  endif()
  set(${CMAKE_FIND_PACKAGE_NAME}_FOUND TRUE PARENT_SCOPE)
  if(TARGET ${target})
    return()
  endif()
  list(TRANSFORM ARG_INCLUDES PREPEND ${root}/)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION ${root}/${ARG_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
    INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINITIONS}"
    INTERFACE_LINK_LIBRARIES "${ARG_LINKS}")
endfunction()
