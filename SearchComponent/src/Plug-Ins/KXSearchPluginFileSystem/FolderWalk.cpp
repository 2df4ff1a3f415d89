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
#include "support/TraceLog.h"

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

// Opens the folder folderPrefix (ending in a backslash) and its final path.
// A failure other than "not found" is traced.
bool OpenFolder(const std::wstring& folderPrefix, FolderListing& listing, std::wstring& finalPath)
{
    if (!listing.Open(ListingPath(folderPrefix))) {
        if (!IsQuietListingError(listing.Error())) TraceNotListed(folderPrefix, listing.Error());
        return false;
    }
    finalPath = FinalFolderPath(listing.Folder());
    if (finalPath.empty()) TraceNotListed(folderPrefix, ::GetLastError());
    return !finalPath.empty();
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
    std::wstring finalPath;
    if (!OpenFolder(folderPrefix, listing, finalPath)) return S_OK;
    WalkedTrees trees(finalPath);
    return WalkEntries(evaluator, listing, folderPrefix, finalPath, flags, trees);
}

HRESULT CKXSearchPluginFileSystemHandle::WalkEntries(CKXSearchASTEvaluator& evaluator, FolderListing& listing,
                                                     const std::wstring& folderPrefix, const std::wstring& finalPath,
                                                     long flags, WalkedTrees& trees)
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
            EnterFolder(evaluator, fullPath.Get(), entry, finalPath, flags, trees);
        }
    }
    if (!IsQuietListingError(listing.Error())) TraceNotListed(folderPrefix, listing.Error());
    return status;
}

// The folder entered must be where the listing put it: one that is not (a
// directory link, listed as one or made one since) is judged as a link, by
// where it leads; see WalkedTrees.
void CKXSearchPluginFileSystemHandle::EnterFolder(CKXSearchASTEvaluator& evaluator, BSTR fullPath,
                                                  const ListedEntry& entry, const std::wstring& holderFinalPath,
                                                  long flags, WalkedTrees& trees)
{
    const bool skipLinks = (flags & FolderFlagSkipDirectoryLinks) != 0;
    if (skipLinks && (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return;
    std::wstring prefix(fullPath, ::SysStringLen(fullPath));
    prefix.push_back(L'\\');
    FolderListing listing;
    std::wstring finalPath;
    if (!OpenFolder(prefix, listing, finalPath)) return;
    const bool inPlace = finalPath.size() == holderFinalPath.size() + entry.name.size() + 1 &&
                         finalPath.compare(0, holderFinalPath.size(), holderFinalPath) == 0 &&
                         finalPath.compare(holderFinalPath.size(), entry.name.size(), entry.name) == 0;
    const bool enter = inPlace ? trees.MayEnter(finalPath) : !skipLinks && trees.Follow(finalPath, holderFinalPath);
    if (enter) WalkEntries(evaluator, listing, prefix, finalPath, flags, trees);
}

// A match becomes a result, handed to the sink at once; the hand-over's
// answer becomes the walk status.
void CKXSearchPluginFileSystemHandle::TestEntry(CKXSearchASTEvaluator& evaluator, const wchar_t* folderPrefix,
                                                BSTR name, BSTR fullPath, HRESULT& status)
{
    TraceStatement(kx::messages::Processing, folderPrefix, static_cast<const wchar_t*>(name));
    FileEvaluationContext context;
    context.path = kx::AllocateBstrOrThrow(fullPath, ::SysStringLen(fullPath));
    VARIANT_BOOL matched = VARIANT_FALSE;
    const HRESULT evaluated = evaluator.Evaluate(m_syntaxTree.Get(), this,
                                                 &CKXSearchPluginFileSystemHandle::ResolvePropertyValue, &context,
                                                 &matched);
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
