// The extension of a file name, by which the readers are first picked.
#pragma once

// What follows the last dot of the name's last component, or null when it has none.
const wchar_t* ExtensionOf(const wchar_t* fileName) noexcept;

// Whether extensions (upper-case, ending with a null entry) holds extension, in any letter case.
bool ListsExtension(const wchar_t* const* extensions, const wchar_t* extension) noexcept;
