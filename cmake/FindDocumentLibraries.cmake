# The document readers' libraries, compiled by each build with its own
# compiler from the sources scripts/bootstrap-documents fetched into
# build/third-party/documents, and zlib (the mingw package for the cross
# build, the system's for the native ones), all static:
#   kx_pugixml   XML, without XPath
#   kx_minizip   ZIP reading (unzip and its file functions), linked with zlib
set(_kx_documents_root ${PROJECT_SOURCE_DIR}/build/third-party/documents)
if(NOT EXISTS ${_kx_documents_root}/.complete)
  message(FATAL_ERROR
    "The document libraries' sources are missing from ${_kx_documents_root}: run scripts/bootstrap "
    "(or scripts/bootstrap-documents) before configuring.")
endif()
find_library(KX_ZLIB_LIBRARY NAMES libz.a REQUIRED)
find_path(KX_ZLIB_INCLUDE_DIR zlib.h REQUIRED)

if(NOT TARGET kx_pugixml)
  add_library(kx_pugixml STATIC ${_kx_documents_root}/pugixml/pugixml.cpp)
  target_compile_definitions(kx_pugixml PUBLIC PUGIXML_NO_XPATH)
  target_include_directories(kx_pugixml SYSTEM PUBLIC ${_kx_documents_root}/pugixml)
  set_target_properties(kx_pugixml PROPERTIES UNITY_BUILD OFF)

  # Never the decryption of encrypted members: they are not read.
  add_library(kx_minizip STATIC ${_kx_documents_root}/minizip/unzip.c ${_kx_documents_root}/minizip/ioapi.c)
  target_compile_definitions(kx_minizip PRIVATE NOUNCRYPT)
  target_include_directories(kx_minizip SYSTEM PUBLIC ${_kx_documents_root}/minizip ${KX_ZLIB_INCLUDE_DIR})
  target_link_libraries(kx_minizip PUBLIC ${KX_ZLIB_LIBRARY})
  set_target_properties(kx_minizip PROPERTIES UNITY_BUILD OFF)
endif()
set(DocumentLibraries_FOUND TRUE)
