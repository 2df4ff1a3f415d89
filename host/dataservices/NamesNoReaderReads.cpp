#include "NamesNoReaderReads.h"
#include <cwchar>
#include "MediaFormatReaders.h"

namespace {

// Whether the last component of the path ends in an extension: a dot with
// units after it. A name that ends in a dot or a space has none: Windows drops
// those, so such a name may stand for any file.
bool EndsInExtension(const wchar_t* fileName) noexcept
{
    const wchar_t* dot = std::wcsrchr(fileName, L'.');
    if (dot == nullptr || dot[1] == L'\0' || std::wcspbrk(dot, L"\\/") != nullptr) return false;
    const wchar_t last = fileName[std::wcslen(fileName) - 1];
    return last != L' ' && last != L'.';
}

} // namespace

bool NoReaderReadsName(const wchar_t* fileName) noexcept
{
    if (fileName == nullptr || !EndsInExtension(fileName)) return false;
    return FindMediaFormatByFileName(fileName) == nullptr;
}
