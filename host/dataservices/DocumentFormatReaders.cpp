/*
 * Maps a file name to the reader of its format through one constant table. A lookup takes the
 * extension, walks the table in order and returns the first entry that lists it; the caller then
 * calls that entry's read function on the file's bytes. Readers with a plain bool result are
 * wrapped so that they share one signature with the PDF reader, which can also tell of a password.
 */
#include "DocumentFormatReaders.h"
#include <iterator>
#include "FileNameExtension.h"
#include "host/documents/PackageProperties.h"
#include "host/documents/TextDocumentProperties.h"
#include "host/photos/PhotoContainers.h"
#ifdef KX_READS_PDF
#include "host/pdf/PdfProperties.h"
#endif

namespace {

// The reader is a template argument, so each instance is an ordinary function whose address fits
// DocumentFormat::read. False becomes NotRead; PasswordRequired cannot come from here.
template <bool (*Read)(ByteSource&, DocumentFields&)>
DocumentRead ReadWith(ByteSource& source, DocumentFields& fields)
{
    return Read(source, fields) ? DocumentRead::Read : DocumentRead::NotRead;
}

#ifdef KX_READS_PDF
DocumentRead ReadPdf(ByteSource& source, DocumentFields& fields)
{
    // Keeps the locked PDF apart from content that is no PDF, which a bool would merge.
    switch (ReadPdfProperties(source, fields)) {
    case PdfOpen::Opened: return DocumentRead::Read;
    case PdfOpen::PasswordRequired: return DocumentRead::PasswordRequired;
    case PdfOpen::NotPdf: break;
    }
    return DocumentRead::NotRead;
}

const wchar_t* const kPdfExtensions[] = {L"PDF", nullptr};
#endif
// The closing null is what ends the walk in ListsExtension; a list without it would be read past
// its end.
const wchar_t* const kOfficeOpenXmlExtensions[] = {L"DOCX", L"DOCM", L"DOTX", L"XLSX", L"XLSM", L"XLTX",
                                                   L"PPTX", L"PPTM", L"PPSX", L"POTX", nullptr};
const wchar_t* const kOpenDocumentExtensions[] = {L"ODT", L"OTT", L"ODS", L"OTS", L"ODP", L"OTP", L"ODG", nullptr};
const wchar_t* const kEpubExtensions[] = {L"EPUB", nullptr};
const wchar_t* const kHtmlExtensions[] = {L"HTM", L"HTML", L"XHTML", nullptr};
const wchar_t* const kMarkdownExtensions[] = {L"MD", L"MARKDOWN", nullptr};
const wchar_t* const kJpegExtensions[] = {L"JPG", L"JPEG", L"JPE", L"JFIF", nullptr};
// Raw formats of cameras that are TIFF inside.
const wchar_t* const kTiffExtensions[] = {L"TIF", L"TIFF", L"DNG", L"NEF", L"CR2", L"ARW", L"PEF", nullptr};
const wchar_t* const kPngExtensions[] = {L"PNG", nullptr};
const wchar_t* const kWebpExtensions[] = {L"WEBP", nullptr};
const wchar_t* const kHeifExtensions[] = {L"HEIC", L"HEIF", L"HIF", L"AVIF", nullptr};

// An extension in two lists would go to the earlier entry. Indexes depend on the build: 11 entries
// with KX_READS_PDF, 10 without, when Office Open XML moves to index 0.
const DocumentFormat kFormats[] = {
#ifdef KX_READS_PDF
    {L"PDF", kPdfExtensions, &ReadPdf},
#endif
    {L"Office Open XML", kOfficeOpenXmlExtensions, &ReadWith<&ReadPackageProperties>},
    {L"OpenDocument", kOpenDocumentExtensions, &ReadWith<&ReadPackageProperties>},
    {L"EPUB", kEpubExtensions, &ReadWith<&ReadPackageProperties>},
    {L"HTML", kHtmlExtensions, &ReadWith<&ReadHtmlProperties>},
    {L"Markdown", kMarkdownExtensions, &ReadWith<&ReadMarkdownProperties>},
    {L"JPEG", kJpegExtensions, &ReadWith<&ReadJpegProperties>},
    {L"TIFF", kTiffExtensions, &ReadWith<&ReadTiffProperties>},
    {L"PNG", kPngExtensions, &ReadWith<&ReadPngProperties>},
    {L"WebP", kWebpExtensions, &ReadWith<&ReadWebpProperties>},
    {L"HEIF", kHeifExtensions, &ReadWith<&ReadHeifProperties>},
};

} // namespace

std::size_t DocumentFormatCount() noexcept
{
    return std::size(kFormats);
}

// The index is not checked here.
const DocumentFormat& GetDocumentFormat(std::size_t index) noexcept
{
    return kFormats[index];
}

// The result points into the static table, so it stays valid and is not to be freed. For
// "a\photo.jpg" the extension "jpg" matches JPG and gives the JPEG entry.
const DocumentFormat* FindDocumentFormatByFileName(const wchar_t* fileName) noexcept
{
    const wchar_t* extension = ExtensionOf(fileName);
    // A name that ends in a dot, such as "notes.", has an empty extension and no format.
    if (extension == nullptr || *extension == L'\0') return nullptr;
    for (const DocumentFormat& format : kFormats) {
        if (ListsExtension(format.extensions, extension)) return &format;
    }
    return nullptr;
}
