// How the walk spells the paths it opens and hands over, so that each names
// the entry it was listed as. Under Wine a folder may hold Linux names that
// no Windows path can hold (\ * ? < > | " and control characters), names that
// Windows reserves (aux, com1.ogg) and names ending in a dot or a space.
#pragma once
#include <string>
#include "FolderListing.h"
#include "support/UniqueResource.h"

// The full path of a listed entry in the folder folderPrefix (ending in a
// backslash): the prefix and the name. A name that no Windows path can hold
// is spelled by the short name the listing gives, which Wine resolves to the
// entry; a name with a control character (its own short name when it has
// at most eight and three characters, else one that keeps the character)
// gets Wine's form of its Linux path (\\?\unix\...). Throws kx::ComException(E_OUTOFMEMORY).
kx::UniqueBstr EntryPath(const std::wstring& folderPrefix, const ListedEntry& entry);

// Wine's form of the Linux path of a folder, \\?\unix\ followed by the Linux
// path with backslashes, ending in one; empty outside Wine.
std::wstring WineUnixForm(const std::wstring& folderPrefix);

// The folder as the walk knows it, for messages and for opening it: the
// prefix without the backslash the walk added (a drive's root keeps its own).
std::wstring ShownFolder(const std::wstring& folderPrefix);
