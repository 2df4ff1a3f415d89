#include "NamesNoReaderReads.h"
#include <cwchar>
#include "DocumentFormatReaders.h"
#include "FileNameExtension.h"
#include "MediaFormatReaders.h"

namespace {

// At least as long as any extension a reader lists (a test reads each one).
constexpr size_t kLongestExtension = 8;

// The extension of the name, upper-cased into folded. False when it has none:
// no dot, nothing after it, or a name that ends in a dot or a space (Windows
// drops those, so such a name may stand for any file). An extension too long
// for any reader's, or not ASCII, is folded to "?".
bool FoldedExtension(const wchar_t* fileName, wchar_t (&folded)[kLongestExtension + 1]) noexcept
{
    const wchar_t* extension = ExtensionOf(fileName);
    if (extension == nullptr || *extension == L'\0') return false;
    const size_t length = std::wcslen(extension);
    if (extension[length - 1] == L' ' || extension[length - 1] == L'.') return false;
    folded[0] = L'?';
    folded[1] = L'\0';
    if (length > kLongestExtension) return true;
    for (size_t i = 0; i < length; ++i) {
        if (extension[i] > 0x7F) return true;
    }
    for (size_t i = 0; i <= length; ++i) {
        const wchar_t unit = extension[i];
        folded[i] = unit >= L'a' && unit <= L'z' ? static_cast<wchar_t>(unit - L'a' + L'A') : unit;
    }
    return true;
}

bool Holds(const wchar_t* const* extensions, const wchar_t* extension) noexcept
{
    for (const wchar_t* const* known = extensions; *known != nullptr; ++known) {
        if (std::wcscmp(*known, extension) == 0) return true;
    }
    return false;
}

// Upper case and ASCII, so that a plain comparison finds it: a
// case-insensitive one of the runtime costs more than the rest of a skipped
// file's metadata under Wine.
bool AnyReaderLists(const wchar_t* extension) noexcept
{
    for (size_t index = 0; index < MediaFormatCount(); ++index) {
        if (Holds(GetMediaFormat(index).extensions, extension)) return true;
    }
    for (size_t index = 0; index < DocumentFormatCount(); ++index) {
        if (Holds(GetDocumentFormat(index).extensions, extension)) return true;
    }
    return false;
}

} // namespace

bool NoReaderReadsName(const wchar_t* fileName) noexcept
{
    wchar_t extension[kLongestExtension + 1];
    if (fileName == nullptr || !FoldedExtension(fileName, extension)) return false;
    return !AnyReaderLists(extension);
}

bool AReaderListsName(const wchar_t* fileName) noexcept
{
    wchar_t extension[kLongestExtension + 1];
    return fileName != nullptr && FoldedExtension(fileName, extension) && AnyReaderLists(extension);
}
