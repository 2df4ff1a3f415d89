# kx_add_test(NAME SOURCES... LIBS lib...): one GoogleTest program, one CTest
# entry. Under the cross build CTest runs it through the Wine wrapper.
function(kx_add_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  kx_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} gtest)
  if(NOT TARGET kx_test_main)
    message(FATAL_ERROR "kx_test_main must be defined before tests")
  endif()
  target_link_libraries(${name} PRIVATE kx_test_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
endfunction()
