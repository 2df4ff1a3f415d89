// How the walk spells the paths it opens and hands over, so that each names
// the entry it was listed as. Under Wine a folder may hold Linux names that
// no Windows path can hold (\ * ? < > | " and control characters), names that
// Windows reserves (aux, com1.ogg) and names ending in a dot or a space.
#pragma once
#include <string>
#include <string_view>
#include "FolderListing.h"
#include "support/UniqueResource.h"

// The full path of a listed entry in the folder folderPrefix (ending in a
// backslash): the prefix and the name. A name that no Windows path can hold
// is spelled by Wine's form of its Linux path (\\?\unix\...), which names
// that entry and no other; its short name, which a real name beside it may
// take (the reader checks what it opened), serves a name with a backslash,
// which Wine reads as a separator in every path. Where no form reaches the
// entry (a short name with a backslash or a control character, in a folder
// reached by the Linux form), reachable is false and the path is the prefix
// and the name, for showing. Throws kx::ComException(E_OUTOFMEMORY).
kx::UniqueBstr EntryPath(const std::wstring& folderPrefix, const ListedEntry& entry, bool* reachable);

// Whether a Windows path (and a name relative to an open folder) can hold name.
bool WindowsPathsCanHold(std::wstring_view name) noexcept;

// Wine's form of the Linux path of a folder, \\?\unix\ followed by the Linux
// path with backslashes, ending in one; empty outside Wine.
std::wstring WineUnixForm(const std::wstring& folderPrefix);

// The folder as the walk knows it, for messages and for opening it: the
// prefix without the backslash the walk added (a drive's root keeps its own).
std::wstring ShownFolder(const std::wstring& folderPrefix);
