// The walk of one folder entry: one listing per level of depth, entry by
// entry, depth first and pre-order, through directory links where they lead
// somewhere new. Each folder is listed through the handle that was checked,
// so the walk never enters a folder it did not decide to enter, nor one it
// is already inside (a bind mount of the tree in itself).
#pragma once
#include <windows.h>
#include <optional>
#include <string>
#include <vector>
#include "FolderListing.h"
#include "WalkedTrees.h"

// What the listing said of an entry: what reading it may open, and what the
// opened path must lead to.
struct ListedFile
{
    LONGLONG fileId = 0; // 0 when the file system gives none
    LONGLONG size = 0;   // 0: nothing to read, and maybe no file at all (a device, a named pipe)
    FILETIME lastWrite{};
    FILETIME changeTime{};
    bool reachable = true;                 // false when no Windows path leads to the entry
    bool folder = false;                   // a folder has no stream to read
    const wchar_t* folderPrefix = nullptr; // not owned: the folder it is listed in, ending in a backslash
    HANDLE folderHandle = nullptr;         // not owned: that folder, open while the entry is tested
};

// One entry the walk tests.
struct WalkedEntry
{
    const wchar_t* folderPrefix; // ending in a backslash
    BSTR name;                   // as listed
    BSTR fullPath;               // the path that leads to it
    ListedFile listed;
};

// Where the walk hands each entry, and asks whether to go on.
class WalkedEntrySink
{
public:
    // The walk gives up at the next entry.
    virtual bool StopRequested() const noexcept = 0;
    // Tests the entry; for a match, status becomes the hand-over's answer.
    // May throw.
    virtual void TestEntry(const WalkedEntry& entry, HRESULT& status) = 0;

protected:
    ~WalkedEntrySink() = default;
};

class FolderWalker
{
public:
    FolderWalker(WalkedEntrySink& sink, long flags) noexcept : m_sink(sink), m_flags(flags) {}

    // Walks the folder at path. Fails only when the path is empty or when the
    // last hand-over made in this very folder failed; sub-folders never make
    // it fail. Throws on lack of memory.
    HRESULT Walk(const wchar_t* path);

private:
    // Walks the open folder folderPrefix (ending in a backslash), whose
    // object name is objectName.
    HRESULT WalkEntries(FolderListing& listing, const std::wstring& folderPrefix, const std::wstring& objectName);
    void EnterFolder(BSTR fullPath, const ListedEntry& entry, const FolderListing& holder,
                     const std::wstring& holderPrefix, const std::wstring& holderName);

    WalkedEntrySink& m_sink;
    long m_flags;
    std::optional<WalkedTrees> m_trees;
    std::vector<LONGLONG> m_descent; // the file ids of the folders being walked, the top first
};
