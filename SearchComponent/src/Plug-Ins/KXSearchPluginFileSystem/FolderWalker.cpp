#include "FolderWalker.h"
#include <algorithm>
#include "EntryPaths.h"
#include "KXSearchPluginFileSystemSettings.h"
#include "support/BstrAllocation.h"
#include "support/HResult.h"
#include "support/LongPathForm.h"
#include "TraceMessages.h"

namespace {

bool IsDotEntry(std::wstring_view name) noexcept
{
    return name == L"." || name == L"..";
}

bool IsSkipped(DWORD attributes, long flags) noexcept
{
    if ((attributes & FILE_ATTRIBUTE_HIDDEN) != 0 && (flags & FolderFlagIncludeHidden) == 0) return true;
    return (attributes & FILE_ATTRIBUTE_SYSTEM) != 0 && (flags & FolderFlagIncludeSystem) == 0;
}

void TraceNotListed(const std::wstring& folderPrefix, DWORD error)
{
    TraceStatement(kx::messages::FolderNotListed, ShownFolder(folderPrefix).c_str(), error);
}

// Opens the folder folderPrefix (ending in a backslash) with its file id and
// object name; a failure is traced unless it says only "no such folder".
bool OpenFolder(const std::wstring& folderPrefix, FolderListing& listing, LONGLONG* id, std::wstring* objectName)
{
    if (!listing.Open(kx::LongPathForm(ShownFolder(folderPrefix)))) {
        if (!IsQuietListingError(listing.Error())) TraceNotListed(folderPrefix, listing.Error());
        return false;
    }
    DWORD error = ERROR_SUCCESS;
    if (!listing.ReadFileId(id, &error)) {
        TraceNotListed(folderPrefix, error);
        return false;
    }
    *objectName = FolderObjectName(listing.Folder());
    if (objectName->empty()) TraceNotListed(folderPrefix, ::GetLastError());
    return !objectName->empty();
}

// Whether objectName (ending in a backslash) is the folder name in the folder
// holderName. Wine's object names drop a name's trailing dots and spaces.
bool IsNamedIn(const std::wstring& objectName, const std::wstring& holderName, std::wstring_view name) noexcept
{
    const size_t kept = name.find_last_not_of(L". ");
    if (kept != std::wstring_view::npos) name = name.substr(0, kept + 1);
    return objectName.size() == holderName.size() + name.size() + 1 &&
           objectName.compare(0, holderName.size(), holderName) == 0 &&
           objectName.compare(holderName.size(), name.size(), name) == 0;
}

} // namespace

HRESULT FolderWalker::Walk(const wchar_t* path)
{
    RETURN_HR_IF(E_INVALIDARG, path == nullptr || *path == L'\0');
    std::wstring folderPrefix(path);
    if (folderPrefix.back() != L'\\') folderPrefix.push_back(L'\\');
    // What no listing has shown to be a folder is first asked of Wine's stat,
    // made without its server: a device, even opened for its listing alone,
    // is reached (a terminal becomes the server's own).
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!::GetFileAttributesExW(kx::LongPathForm(ShownFolder(folderPrefix)).c_str(), GetFileExInfoStandard,
                                &attributes) &&
        ::GetLastError() == ERROR_INVALID_PARAMETER) {
        TraceNotListed(folderPrefix, ERROR_DIRECTORY);
        return S_OK;
    }
    FolderListing listing;
    LONGLONG id = 0;
    std::wstring objectName;
    if (!OpenFolder(folderPrefix, listing, &id, &objectName)) return S_OK;
    m_trees.emplace(listing.Folder());
    m_descent.assign(1, id);
    return WalkEntries(listing, folderPrefix, objectName);
}

HRESULT FolderWalker::WalkEntries(FolderListing& listing, const std::wstring& folderPrefix,
                                  const std::wstring& objectName)
{
    HRESULT status = S_OK;
    ListedEntry entry;
    while (listing.Next(entry)) {
        if (m_sink.StopRequested()) return status;
        if (IsDotEntry(entry.name) || IsSkipped(entry.attributes, m_flags)) continue;
        kx::UniqueBstr name = kx::AllocateBstrOrThrow(entry.name.data(), entry.name.size());
        bool reachable = true;
        kx::UniqueBstr fullPath = EntryPath(folderPrefix, entry, &reachable);
        const bool isFolder = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!isFolder || (m_flags & FolderFlagIncludeFolders) != 0) {
            const WalkedEntry walked{folderPrefix.c_str(), name.Get(), fullPath.Get(),
                                     ListedFile{entry.fileId, entry.size, entry.lastWrite, entry.changeTime, reachable,
                                                isFolder, folderPrefix.c_str(), listing.Folder()}};
            m_sink.TestEntry(walked, status);
        }
        if (!isFolder || (m_flags & FolderFlagRecurse) == 0) continue;
        if (reachable) {
            EnterFolder(fullPath.Get(), entry, listing, folderPrefix, objectName);
        } else {
            TraceStatement(kx::messages::EntryUnreachable, static_cast<const wchar_t*>(name.Get()),
                           ShownFolder(folderPrefix).c_str());
        }
    }
    if (!IsQuietListingError(listing.Error())) TraceNotListed(folderPrefix, listing.Error());
    return status;
}

// The folder entered must be the one listed: one that is not (a directory
// link, listed as one or made one since) is judged as a link, by where it
// leads; see WalkedTrees. Without links followed, a folder made one since
// its listing is named.
void FolderWalker::EnterFolder(BSTR fullPath, const ListedEntry& entry, const FolderListing& holder,
                               const std::wstring& holderPrefix, const std::wstring& holderName)
{
    const bool skipLinks = (m_flags & FolderFlagSkipDirectoryLinks) != 0;
    const bool listedAsLink = (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (skipLinks && listedAsLink) return;
    std::wstring prefix(fullPath, ::SysStringLen(fullPath));
    prefix.push_back(L'\\');
    FolderListing listing;
    LONGLONG id = 0;
    std::wstring objectName;
    if (!OpenFolder(prefix, listing, &id, &objectName)) {
        // Listed a moment ago: gone now, or a file, means it was moved during the walk.
        if (IsQuietListingError(listing.Error())) {
            TraceStatement(kx::messages::EntryNotAsListed, std::wstring(entry.name).c_str(),
                           ShownFolder(holderPrefix).c_str(), listing.Error());
        }
        return;
    }
    // The id alone would pass a folder of another file system swapped in
    // with the listed id: Wine's volume serial tells file systems apart no
    // better (tmpfs and proc both give 0). The name in the holder is what
    // only the listed one has.
    const bool asListed = !listedAsLink && id == entry.fileId && IsNamedIn(objectName, holderName, entry.name);
    if (asListed && id != 0 && std::find(m_descent.begin(), m_descent.end(), id) != m_descent.end()) {
        TraceStatement(kx::messages::FolderLoop, ShownFolder(prefix).c_str());
        return;
    }
    if (!asListed && !listedAsLink && skipLinks) {
        TraceStatement(kx::messages::EntryNotAsListed, std::wstring(entry.name).c_str(),
                       ShownFolder(holderPrefix).c_str(), static_cast<DWORD>(ERROR_FILE_INVALID));
        return;
    }
    const bool enter = asListed ? m_trees->MayEnter(listing.Folder())
                                : !skipLinks && m_trees->Follow(listing.Folder(), holder.Folder());
    if (!enter) return;
    m_descent.push_back(id);
    WalkEntries(listing, prefix, objectName);
    m_descent.pop_back();
}
