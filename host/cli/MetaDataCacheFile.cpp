/*
 * Keeps this process from using the metadata cache, deletes the cache on request, and words the
 * warning when a search cannot use it. Deleting and warning both ask MetaDataCachePlace for the
 * file and take an empty answer to mean that there is no cache. Paths are turned into Linux form
 * only for display; the file calls get them unchanged.
 */
#include "MetaDataCacheFile.h"
#include <windows.h>
#include <string>
#include <vector>
#include "FileErrorText.h"
#include "OutputStream.h"
#include "StatusLine.h"
#include "TraceDisplay.h"
#include "dataservices/MetaDataCachePlace.h"
#include "support/UniqueResource.h"

namespace {

// The file first, so that a search that has it open keeps every piece: then
// the write-ahead log and its index, which live only beside it, and what a
// search that was killed while it made a new cache left of it.
std::vector<std::wstring> CachePieces(const std::wstring& file)
{
    std::vector<std::wstring> pieces = {file, file + kMetaDataCacheLogSuffix, file + kMetaDataCacheLogIndexSuffix};
    const size_t separator = file.find_last_of(L"\\/");
    // The search below returns bare names, so the folder, with its separator, is put before them
    // again.
    const std::wstring folder = separator == std::wstring::npos ? std::wstring() : file.substr(0, separator + 1);
    WIN32_FIND_DATAW found = {};
    const kx::UniqueFindHandle find(::FindFirstFileW((file + L".*" + kMetaDataCacheNewSuffix).c_str(), &found));
    // No leftovers is the plain case; the three fixed names are returned whether or not they
    // exist.
    if (!find.IsValid()) return pieces;
    do {
        pieces.push_back(folder + found.cFileName);
    } while (::FindNextFileW(find.Get(), &found));
    return pieces;
}

} // namespace

void DoWithoutMetaDataCache() noexcept
{
    ::SetEnvironmentVariableW(kMetaDataCacheVariable, nullptr);
}

ExitStatus ClearMetaDataCache(bool unixPaths)
{
    const std::wstring file = MetaDataCachePlace();
    if (file.empty()) {
        StandardOutput().Write(std::wstring(L"kxsearch keeps no metadata cache: ") + kMetaDataCacheVariable +
                               L" is not set, so there is nothing to clear\n");
        return ExitFound;
    }
    const std::wstring shown = unixPaths ? LinuxPathForDisplay(file) : file;
    for (const std::wstring& piece : CachePieces(file)) {
        if (::DeleteFileW(piece.c_str())) continue;
        const DWORD error = ::GetLastError();
        // A piece that is not there is as good as deleted, so clearing a cache that was never made
        // succeeds too.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) continue;
        if (error == ERROR_SHARING_VIOLATION) {
            StandardError().Write(L"kxsearch: cannot clear the metadata cache " + shown +
                                  L": another search is using it; clear it once that search has ended\n");
        } else {
            const std::wstring shownPiece = unixPaths ? LinuxPathForDisplay(piece) : piece;
            StandardError().Write(L"kxsearch: cannot clear the metadata cache " + shown + L" (" + shownPiece + L"): " +
                                  DescribeWin32Error(error) + L"\n");
        }
        // Stops at the first piece that cannot be deleted: those before it are gone, those after
        // it stay.
        return ExitError;
    }
    StandardOutput().Write(L"cleared the metadata cache " + shown + L"\n");
    return ExitFound;
}

void ShowMetaDataCacheWarning(const wchar_t* message, bool unixPaths) noexcept
{
    try {
        std::wstring text = message;
        const std::wstring file = MetaDataCachePlace();
        // An empty name would match at every position of the text.
        if (unixPaths && !file.empty()) {
            const std::wstring shown = LinuxPathForDisplay(file);
            // Goes on behind the inserted path, so that a shown path containing the original is
            // not replaced again without end.
            for (size_t at = text.find(file); at != std::wstring::npos; at = text.find(file, at + shown.size())) {
                text.replace(at, file.size(), shown);
            }
        }
        LiveStatusLine().WriteErrorLine(L"kxsearch: warning: " + text);
    } catch (...) {}
}
