# qpdf's library built for i686 Windows by scripts/bootstrap-qpdf into
# build/third-party/qpdf (a static library and the source's headers):
#   Qpdf::QpdfI686   imported static library, with the Windows libraries it calls
# Not found while it is missing: kxsearch's first use answers before qpdf is
# built (scripts/kxsearch builds it meanwhile and configures again once it is
# there); a build without it reads no PDF files.
include(KXLaterLibrary)
kx_find_later_library(qpdf Qpdf::QpdfI686 LIBRARY build/libqpdf.a INCLUDES source/include dct
  DEFINITIONS POINTERHOLDER_TRANSITION=4
  # Its secure random numbers come from the system's crypto provider.
  LINKS advapi32 ${KX_ZLIB_LIBRARY})
