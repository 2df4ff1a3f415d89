# TagLib built for i686 Windows by scripts/bootstrap-taglib into
# build/third-party/taglib (static library, headers, and the unpacked source
# whose tests/data holds TagLib's own malformed media files).
#   TagLib::TagLibI686           imported static library
#   TagLibI686_TEST_DATA_DIR     the source package's tests/data folder
set(_kx_taglib_root ${PROJECT_SOURCE_DIR}/build/third-party/taglib)
set(_kx_taglib_library ${_kx_taglib_root}/install/lib/libtag.a)
set(_kx_taglib_include ${_kx_taglib_root}/install/include)

# The stamp holds the digests of the patches the build applied, as sha256sum
# writes them: a build from another patch set is stale.
file(GLOB _kx_taglib_patches RELATIVE ${PROJECT_SOURCE_DIR}/scripts/taglib-patches
     ${PROJECT_SOURCE_DIR}/scripts/taglib-patches/*.patch)
list(SORT _kx_taglib_patches)
set(_kx_taglib_digests "")
foreach(_kx_patch IN LISTS _kx_taglib_patches)
  file(SHA256 ${PROJECT_SOURCE_DIR}/scripts/taglib-patches/${_kx_patch} _kx_digest)
  string(APPEND _kx_taglib_digests "${_kx_digest}  ${_kx_patch}\n")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/scripts/taglib-patches/${_kx_patch})
endforeach()
set(_kx_taglib_stamp_text "")
if(EXISTS ${_kx_taglib_root}/.complete)
  file(READ ${_kx_taglib_root}/.complete _kx_taglib_stamp_text)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_kx_taglib_root}/.complete)
endif()

if(NOT _kx_taglib_stamp_text STREQUAL _kx_taglib_digests OR NOT EXISTS ${_kx_taglib_library})
  message(FATAL_ERROR
    "TagLib for i686 in ${_kx_taglib_root} is missing or was built from other patches: run scripts/bootstrap "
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
