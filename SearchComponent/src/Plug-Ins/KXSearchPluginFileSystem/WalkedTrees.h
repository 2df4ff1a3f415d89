// The folder trees that the walk of one folder entry covers, each known by
// its final path (every link on the way resolved): the folder entry's own
// tree, and one tree for each directory link the walk followed. A link is
// followed only to a folder that lies in none of these trees and that is
// neither the folder holding the link nor one of its ancestors, so the walk
// ends and enters no folder twice. Every final path ends in a backslash.
#pragma once
#include <windows.h>
#include <string>
#include <unordered_set>

class WalkedTrees
{
public:
    // rootFolder: the open folder entry, open for the whole walk. Until the
    // walk meets a link, ordinary folders cost nothing here: no final path is
    // asked for and nothing is recorded.
    explicit WalkedTrees(HANDLE rootFolder) noexcept : m_rootFolder(rootFolder) {}

    // Whether the walk descends into the open folder target, a directory link
    // found in the open folder holder. Throws std::bad_alloc.
    bool Follow(HANDLE target, HANDLE holder);
    // Whether the walk descends into the open ordinary sub-folder: no when a
    // link already led the walk there, or when it is the root of this walk,
    // reached again from a followed tree. Throws std::bad_alloc.
    bool MayEnter(HANDLE folder) const;

private:
    bool LiesInATree(const std::wstring& finalPath) const;

    HANDLE m_rootFolder;
    std::unordered_set<std::wstring> m_roots; // empty until the walk meets a link, then the root first
};

// The name of the open folder as the system holds it (\??\X:\..., every link
// on the way resolved when it was opened), ending in a backslash; empty (with
// the last error set) when it cannot be had. One round trip to Wine's server.
// Throws std::bad_alloc.
std::wstring FolderObjectName(HANDLE folder);

// The final path of the open folder: its object name, under Wine as Wine's
// form of the Linux path; ending in a backslash, empty (with the last error
// set) when it cannot be had. Throws std::bad_alloc.
std::wstring FinalFolderPath(HANDLE folder);
