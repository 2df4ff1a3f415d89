// The folder walk of a query run: one listing per level of depth, entry by
// entry, depth first and pre-order, through directory links where they lead
// somewhere new. Each folder is listed through the handle that was checked:
// the walk never enters a folder it did not decide to enter.
#include "KXSearchPluginFileSystemHandle.h"
#include <string>
#include "evaluation/KXSearchASTEvaluator.h"
#include "EntryPaths.h"
#include "FolderListing.h"
#include "KXSearchPluginFileSystemResult.h"
#include "WalkedTrees.h"
#include "support/BstrAllocation.h"
#include "support/HResult.h"
#include "support/LongPathForm.h"
#include "TraceMessages.h"

using Microsoft::WRL::ComPtr;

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

// Opens the folder folderPrefix (ending in a backslash). A failure other
// than "not found" is traced.
bool OpenFolder(const std::wstring& folderPrefix, FolderListing& listing)
{
    if (listing.Open(kx::LongPathForm(ShownFolder(folderPrefix)))) return true;
    if (!IsQuietListingError(listing.Error())) TraceNotListed(folderPrefix, listing.Error());
    return false;
}

} // namespace

// Fails only when the path is empty or when the last hand-over made in this
// very folder failed; sub-folders never make it fail.
HRESULT CKXSearchPluginFileSystemHandle::WalkFolder(CKXSearchASTEvaluator& evaluator, const wchar_t* path, long flags)
{
    RETURN_HR_IF(E_INVALIDARG, path == nullptr || *path == L'\0');
    std::wstring folderPrefix(path);
    if (folderPrefix.back() != L'\\') folderPrefix.push_back(L'\\');
    FolderListing listing;
    if (!OpenFolder(folderPrefix, listing)) return S_OK;
    WalkedTrees trees(listing.Folder());
    return WalkEntries(evaluator, listing, folderPrefix, flags, trees);
}

HRESULT CKXSearchPluginFileSystemHandle::WalkEntries(CKXSearchASTEvaluator& evaluator, FolderListing& listing,
                                                     const std::wstring& folderPrefix, long flags, WalkedTrees& trees)
{
    HRESULT status = S_OK;
    ListedEntry entry;
    while (listing.Next(entry)) {
        if (StopRequested()) return status;
        if (IsDotEntry(entry.name) || IsSkipped(entry.attributes, flags)) continue;
        kx::UniqueBstr name = kx::AllocateBstrOrThrow(entry.name.data(), entry.name.size());
        kx::UniqueBstr fullPath = EntryPath(folderPrefix, entry);
        const bool isFolder = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!isFolder || (flags & FolderFlagIncludeFolders) != 0) {
            TestEntry(evaluator, folderPrefix.c_str(), name.Get(), fullPath.Get(), status);
        }
        if (isFolder && (flags & FolderFlagRecurse) != 0) {
            EnterFolder(evaluator, fullPath.Get(), entry, listing, flags, trees);
        }
    }
    if (!IsQuietListingError(listing.Error())) TraceNotListed(folderPrefix, listing.Error());
    return status;
}

// The folder entered must be the one listed: one that is not (a directory
// link, listed as one or made one since) is judged as a link, by where it
// leads; see WalkedTrees.
void CKXSearchPluginFileSystemHandle::EnterFolder(CKXSearchASTEvaluator& evaluator, BSTR fullPath,
                                                  const ListedEntry& entry, const FolderListing& holder, long flags,
                                                  WalkedTrees& trees)
{
    const bool skipLinks = (flags & FolderFlagSkipDirectoryLinks) != 0;
    const bool listedAsLink = (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (skipLinks && listedAsLink) return;
    std::wstring prefix(fullPath, ::SysStringLen(fullPath));
    prefix.push_back(L'\\');
    FolderListing listing;
    if (!OpenFolder(prefix, listing)) return;
    // A file system without file ids (both 0) leaves the listing's word.
    const bool asListed = !listedAsLink && listing.FileId() == entry.fileId;
    const bool enter =
        asListed ? trees.MayEnter(listing.Folder()) : !skipLinks && trees.Follow(listing.Folder(), holder.Folder());
    if (enter) WalkEntries(evaluator, listing, prefix, flags, trees);
}

// A match becomes a result, handed to the sink at once; the hand-over's
// answer becomes the walk status.
void CKXSearchPluginFileSystemHandle::TestEntry(CKXSearchASTEvaluator& evaluator, const wchar_t* folderPrefix,
                                                BSTR name, BSTR fullPath, HRESULT& status)
{
    TraceStatement(kx::messages::Processing, folderPrefix, static_cast<const wchar_t*>(name));
    FileEvaluationContext context;
    context.path = kx::AllocateBstrOrThrow(fullPath, ::SysStringLen(fullPath));
    context.name = name;
    VARIANT_BOOL matched = VARIANT_FALSE;
    const HRESULT evaluated = evaluator.Evaluate(
        m_syntaxTree.Get(), this, &CKXSearchPluginFileSystemHandle::ResolvePropertyValue, &context, &matched);
    if (FAILED(evaluated) || matched == VARIANT_FALSE) return;

    TraceStatement(kx::messages::Matched, static_cast<const wchar_t*>(name));
    ComPtr<IKXSearchQueryResult> result;
    status = CreateResult(m_uriAccessFactory.Get(), fullPath, name, context.metaData.Get(), &result);
    if (FAILED(status) || result == nullptr) return;
    if (m_sink != nullptr) status = m_sink->OnResult(result.Get());
    KeepResult(result.Get());
}

void CKXSearchPluginFileSystemHandle::KeepResult(IKXSearchQueryResult* result)
{
    kx::CriticalSectionGuard guard(m_resultsLock);
    m_results.emplace_back(result);
}
