#include "MetaDataCacheFile.h"
#include <windows.h>
#include <string>
#include "FileErrorText.h"
#include "OutputStream.h"
#include "StatusLine.h"
#include "TraceDisplay.h"
#include "dataservices/MetaDataCachePlace.h"

namespace {

// The file, then the write-ahead log and its index, which live only beside it.
const wchar_t* const kCacheFileEndings[] = {L"", L"-wal", L"-shm"};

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

void ShowMetaDataCacheWarning(const wchar_t* message, bool unixPaths) noexcept
{
    try {
        std::wstring text = message;
        const std::wstring file = MetaDataCachePlace();
        if (unixPaths && !file.empty()) {
            const std::wstring shown = LinuxPathForDisplay(file);
            for (size_t at = text.find(file); at != std::wstring::npos; at = text.find(file, at + shown.size())) {
                text.replace(at, file.size(), shown);
            }
        }
        LiveStatusLine().WriteErrorLine(L"kxsearch: warning: " + text);
    } catch (...) {}
}
