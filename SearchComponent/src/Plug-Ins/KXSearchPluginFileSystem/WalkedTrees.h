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
    explicit WalkedTrees(std::wstring rootFinalPath);

    // Whether the walk descends into a directory link that leads to target,
    // found in the folder holder (both final paths).
    bool Follow(const std::wstring& target, const std::wstring& holder);
    // Whether the walk descends into the ordinary sub-folder at finalPath: no
    // when a link already led the walk there, or when it is the root of this
    // walk, reached again from a followed tree.
    bool MayEnter(const std::wstring& finalPath) const;

private:
    bool LiesInATree(const std::wstring& finalPath) const;

    std::unordered_set<std::wstring> m_roots;
    bool m_followedALink = false;
};

// The final path of the open folder, ending in a backslash; empty (with the
// last error set) when it cannot be had.
std::wstring FinalFolderPath(HANDLE folder);
