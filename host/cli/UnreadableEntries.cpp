#include "UnreadableEntries.h"
#include <windows.h>
#include <cwchar>
#include <set>
#include "FileErrorText.h"
#include "StatusLine.h"
#include "TraceDisplay.h"
#include "dataservices/FileOpenFailures.h"
#include "host/logger/TraceLoggerState.h"
#include "support/CriticalSection.h"
#include "support/TraceMessages.h"

namespace {

volatile LONG g_unreadable = 0;
bool g_unixPaths = false;

// A query of several tag fields opens a file once for each: its path is named once.
class ReportedPaths
{
public:
    ReportedPaths() noexcept { (void)m_lock.Init(); }
    // Whether path is new, remembering it.
    bool Add(const std::wstring& path)
    {
        if (!m_lock.IsInitialized()) return true;
        kx::CriticalSectionGuard guard(m_lock);
        return m_paths.insert(path).second;
    }

private:
    kx::CriticalSection m_lock;
    std::set<std::wstring> m_paths;
};

ReportedPaths& Reported()
{
    static ReportedPaths reported;
    return reported;
}

// The plug-in's records that name what its walk could not read, each known
// by its statement (source file and line), with the reason it gives.
struct WatchedRecord
{
    const TraceMessage& message;
    std::wstring (*reason)(unsigned long error);
};

std::wstring EntryNotAsListedReason(unsigned long error)
{
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return L"it was moved or removed while it was searched";
    }
    return L"it is no longer the file listed (it, or a folder on its way, was replaced while it was searched)";
}

const WatchedRecord kWatchedRecords[] = {
    {kx::messages::FolderNotListed, DescribeWin32Error},
    {kx::messages::EntryNotAsListed, EntryNotAsListedReason},
    {kx::messages::EntryUnreachable,
     [](unsigned long) -> std::wstring { return L"Wine opens no name that holds a backslash"; }},
    {kx::messages::FolderLoop,
     [](unsigned long) -> std::wstring { return L"it leads back to a folder being searched (a file system loop)"; }},
};

bool IsStatement(const TraceMessage& message, const wchar_t* sourceFile, long line)
{
    if (sourceFile == nullptr || line != message.line) return false;
    const wchar_t* name = std::wcsrchr(message.sourcePath, L'\\');
    return std::wcscmp(name == nullptr ? message.sourcePath : name + 1, sourceFile) == 0;
}

void OnTraceRecord(TraceLevel, const wchar_t* message, const wchar_t* sourceFile, long line) noexcept
{
    try {
        for (const WatchedRecord& watched : kWatchedRecords) {
            if (!IsStatement(watched.message, sourceFile, line)) continue;
            std::wstring path;
            unsigned long error = 0;
            if (ReadRecordPath(watched.message, message, &path, &error)) {
                ReportUnreadable(path, watched.reason(error));
            }
            return;
        }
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
    ReportUnreadable(path, DescribeWin32Error(error));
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

void ReportUnreadable(const std::wstring& path, const std::wstring& reason) noexcept
{
    ::InterlockedIncrement(&g_unreadable);
    try {
        if (!Reported().Add(path)) return;
        const std::wstring longPrefix = L"\\\\?\\";
        const bool longForm = path.compare(0, longPrefix.size(), longPrefix) == 0;
        const std::wstring shown = g_unixPaths ? LinuxPathForDisplay(path)
                                   : longForm  ? path.substr(longPrefix.size())
                                               : path;
        LiveStatusLine().WriteErrorLine(L"kxsearch: cannot read " + shown + L": " + reason);
    } catch (...) {}
}

bool AnythingUnreadable() noexcept
{
    return g_unreadable != 0;
}

bool ReadRecordPath(const TraceMessage& message, const std::wstring& text, std::wstring* path, unsigned long* error)
{
    const std::wstring format = message.format;
    const size_t pathAt = format.find(L"%s");
    if (pathAt == std::wstring::npos) return false;
    const size_t errorAt = format.find(L"%lu", pathAt);
    const std::wstring head = format.substr(0, pathAt);
    const std::wstring middle =
        format.substr(pathAt + 2, errorAt == std::wstring::npos ? errorAt : errorAt - pathAt - 2);
    if (text.compare(0, head.size(), head) != 0) return false;
    // The name may hold the text that follows the path itself: the path ends at its last occurrence.
    const size_t middleAt = text.rfind(middle);
    if (middleAt == std::wstring::npos || middleAt < head.size()) return false;
    *path = text.substr(head.size(), middleAt - head.size());
    *error = errorAt == std::wstring::npos ? 0 : std::wcstoul(text.c_str() + middleAt + middle.size(), nullptr, 10);
    return true;
}
