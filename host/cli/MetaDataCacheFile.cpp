#include "MetaDataCacheFile.h"
#include <windows.h>
#include <string>
#include "FileErrorText.h"
#include "OutputStream.h"
#include "TraceDisplay.h"
#include "dataservices/MetaDataCacheVariable.h"

namespace {

// The file, then the write-ahead log and its index, which live only beside it.
const wchar_t* const kCacheFileEndings[] = {L"", L"-wal", L"-shm"};

std::wstring CacheFile()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetEnvironmentVariableW(kMetaDataCacheVariable, &path[0], static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length);
    }
}

} // namespace

void DoWithoutMetaDataCache() noexcept
{
    ::SetEnvironmentVariableW(kMetaDataCacheVariable, nullptr);
}

ExitStatus ClearMetaDataCache(bool unixPaths)
{
    const std::wstring file = CacheFile();
    if (file.empty()) {
        StandardOutput().Write(std::wstring(L"kxsearch keeps no metadata cache: ") + kMetaDataCacheVariable +
                               L" is not set, so there is nothing to clear\n");
        return ExitFound;
    }
    const std::wstring shown = unixPaths ? LinuxPathForDisplay(file) : file;
    // The file first: a search that has it open keeps every piece, and a new one starts afresh.
    for (const wchar_t* ending : kCacheFileEndings) {
        if (::DeleteFileW((file + ending).c_str())) continue;
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) continue;
        if (error == ERROR_SHARING_VIOLATION) {
            StandardError().Write(L"kxsearch: cannot clear the metadata cache " + shown +
                                  L": another search is using it; clear it once that search has ended\n");
        } else {
            StandardError().Write(L"kxsearch: cannot clear the metadata cache " + shown + ending + L": " +
                                  DescribeWin32Error(error) + L"\n");
        }
        return ExitError;
    }
    StandardOutput().Write(L"cleared the metadata cache " + shown + L"\n");
    return ExitFound;
}
