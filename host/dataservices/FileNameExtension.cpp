/*
 * Finds and compares extensions in place: nothing is copied, and the result points into the
 * caller's string.
 */
#include "FileNameExtension.h"
#include <cwchar>
#include <windows.h>

const wchar_t* ExtensionOf(const wchar_t* fileName) noexcept
{
    if (fileName == nullptr) return nullptr;
    const wchar_t* dot = std::wcsrchr(fileName, L'.');
    // In "a.b\notes" a separator follows the last dot, which therefore belongs to a folder.
    if (dot == nullptr || std::wcspbrk(dot, L"\\/") != nullptr) return nullptr;
    return dot + 1;
}

bool ListsExtension(const wchar_t* const* extensions, const wchar_t* extension) noexcept
{
    for (const wchar_t* const* known = extensions; *known != nullptr; ++known) {
        if (_wcsicmp(*known, extension) == 0) return true;
    }
    return false;
}
