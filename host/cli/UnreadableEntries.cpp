#include "UnreadableEntries.h"
#include <windows.h>
#include <cwchar>
#include "FileErrorText.h"
#include "PathSet.h"
#include "StatusLine.h"
#include "TraceDisplay.h"
#include "dataservices/FileOpenFailures.h"
#include "host/logger/TraceLoggerState.h"
#include "SearchComponent/src/Plug-Ins/KXSearchPluginFileSystem/TraceMessages.h"

namespace {

volatile LONG g_unreadable = 0;
bool g_unixPaths = false;

// A query of several tag fields opens a file once for each: its path is named once.
PathSet& Reported()
{
    static PathSet reported;
    return reported;
}

void OnTraceRecord(TraceLevel, const wchar_t* message) noexcept
{
    try {
        std::wstring path;
        unsigned long error = 0;
        if (ReadFolderNotListed(message, &path, &error)) ReportUnreadable(path, error);
    } catch (...) {}
}

void OnFileOpenFailure(const wchar_t* path, unsigned long error) noexcept
{
    // A name that reaches no file (gone since the listing, or one Wine cannot
    // open by that name) is the walk's to report, not a file without permission.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME) return;
    // A socket (which Wine does not open) holds no tags, as a named pipe or a device that opens holds none.
    try {
        if (!SpecialFileKind(path).empty()) return;
    } catch (...) {
        return;
    }
    // A folder (-d) has no stream to open: it is read by its listing, not here.
    const DWORD attributes = ::GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return;
    ReportUnreadable(path, error);
}

} // namespace

void WatchUnreadableEntries(bool unixPaths) noexcept
{
    g_unixPaths = unixPaths;
    SetFileOpenFailureReport(OnFileOpenFailure);
    try {
        TraceLoggerState::Process().SetRecordWatch(kx::messages::FolderNotListed.level, OnTraceRecord);
    } catch (...) {}
}

void ReportUnreadable(const std::wstring& path, unsigned long error) noexcept
{
    ::InterlockedIncrement(&g_unreadable);
    try {
        if (!Reported().Add(path)) return;
        const std::wstring longPrefix = L"\\\\?\\";
        const bool longForm = path.compare(0, longPrefix.size(), longPrefix) == 0;
        const std::wstring shown = g_unixPaths ? LinuxPathForDisplay(path)
                                   : longForm  ? path.substr(longPrefix.size())
                                               : path;
        LiveStatusLine().WriteErrorLine(L"kxsearch: cannot read " + shown + L": " + DescribeWin32Error(error));
    } catch (...) {}
}

bool AnythingUnreadable() noexcept
{
    return g_unreadable != 0;
}

bool ReadFolderNotListed(const std::wstring& message, std::wstring* path, unsigned long* error)
{
    const std::wstring format = kx::messages::FolderNotListed.format;
    const size_t pathAt = format.find(L"%s");
    const size_t errorAt = format.find(L"%lu");
    if (pathAt == std::wstring::npos || errorAt == std::wstring::npos) return false;
    const std::wstring head = format.substr(0, pathAt);
    const std::wstring middle = format.substr(pathAt + 2, errorAt - pathAt - 2);
    if (message.compare(0, head.size(), head) != 0) return false;
    // The folder's name may hold the middle text itself: the error follows its last occurrence.
    const size_t middleAt = message.rfind(middle);
    if (middleAt == std::wstring::npos || middleAt < head.size()) return false;
    *path = message.substr(head.size(), middleAt - head.size());
    *error = std::wcstoul(message.c_str() + middleAt + middle.size(), nullptr, 10);
    return true;
}
