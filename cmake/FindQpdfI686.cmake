# qpdf's library built for i686 Windows by scripts/bootstrap-qpdf into
# build/third-party/qpdf (a static library and the source's headers):
#   Qpdf::QpdfI686   imported static library, with the Windows libraries it calls
# Not found while it is missing: kxsearch's first use answers before qpdf is
# built (scripts/kxsearch builds it meanwhile and configures again once it is
# there); a build without it reads no PDF files.
set(_kx_qpdf_root ${PROJECT_SOURCE_DIR}/build/third-party/qpdf)
if(NOT EXISTS ${_kx_qpdf_root}/.complete)
  set(QpdfI686_FOUND FALSE)
  return()
endif()
set(QpdfI686_FOUND TRUE)
if(NOT TARGET Qpdf::QpdfI686)
  add_library(Qpdf::QpdfI686 STATIC IMPORTED GLOBAL)
  set_target_properties(Qpdf::QpdfI686 PROPERTIES
    IMPORTED_LOCATION ${_kx_qpdf_root}/build/libqpdf.a
    INTERFACE_INCLUDE_DIRECTORIES "${_kx_qpdf_root}/source/include;${_kx_qpdf_root}/dct"
    INTERFACE_COMPILE_DEFINITIONS POINTERHOLDER_TRANSITION=4
    # Its secure random numbers come from the system's crypto provider.
    INTERFACE_LINK_LIBRARIES "advapi32;${KX_ZLIB_LIBRARY}")
endif()
