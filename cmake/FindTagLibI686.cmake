# TagLib built for i686 Windows by scripts/bootstrap-taglib into
# build/third-party/taglib (static library, headers, and the unpacked source
# whose tests/data holds TagLib's own malformed media files).
#   TagLib::TagLibI686           imported static library
#   TagLibI686_TEST_DATA_DIR     the source package's tests/data folder
set(_kx_taglib_root ${PROJECT_SOURCE_DIR}/build/third-party/taglib)
set(_kx_taglib_library ${_kx_taglib_root}/install/lib/libtag.a)
set(_kx_taglib_include ${_kx_taglib_root}/install/include)

if(NOT EXISTS ${_kx_taglib_root}/.complete OR NOT EXISTS ${_kx_taglib_library})
  message(FATAL_ERROR
    "TagLib for i686 is missing from ${_kx_taglib_root}: run scripts/bootstrap "
    "(or scripts/bootstrap-taglib) before configuring the Windows build.")
endif()

set(TagLibI686_FOUND TRUE)
set(TagLibI686_TEST_DATA_DIR ${_kx_taglib_root}/source/tests/data)

if(NOT TARGET TagLib::TagLibI686)
  add_library(TagLib::TagLibI686 STATIC IMPORTED GLOBAL)
  set_target_properties(TagLib::TagLibI686 PROPERTIES
    IMPORTED_LOCATION ${_kx_taglib_library}
    INTERFACE_INCLUDE_DIRECTORIES ${_kx_taglib_include}
    INTERFACE_COMPILE_DEFINITIONS TAGLIB_STATIC)
endif()
