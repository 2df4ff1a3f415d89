#include "DocumentFormatReaders.h"
#include <iterator>
#include "FileNameExtension.h"
#include "host/documents/PackageProperties.h"

namespace {

const wchar_t* const kOfficeOpenXmlExtensions[] = {L"DOCX", L"DOCM", L"DOTX", L"XLSX", L"XLSM", L"XLTX",
                                                   L"PPTX", L"PPTM", L"PPSX", L"POTX", nullptr};
const wchar_t* const kOpenDocumentExtensions[] = {L"ODT", L"OTT", L"ODS", L"OTS", L"ODP", L"OTP", L"ODG", nullptr};
const wchar_t* const kEpubExtensions[] = {L"EPUB", nullptr};

const DocumentFormat kFormats[] = {
    {L"Office Open XML", kOfficeOpenXmlExtensions, &ReadPackageProperties},
    {L"OpenDocument", kOpenDocumentExtensions, &ReadPackageProperties},
    {L"EPUB", kEpubExtensions, &ReadPackageProperties},
};

} // namespace

std::size_t DocumentFormatCount() noexcept
{
    return std::size(kFormats);
}

const DocumentFormat& GetDocumentFormat(std::size_t index) noexcept
{
    return kFormats[index];
}

const DocumentFormat* FindDocumentFormatByFileName(const wchar_t* fileName) noexcept
{
    const wchar_t* extension = ExtensionOf(fileName);
    if (extension == nullptr || *extension == L'\0') return nullptr;
    for (const DocumentFormat& format : kFormats) {
        if (ListsExtension(format.extensions, extension)) return &format;
    }
    return nullptr;
}
