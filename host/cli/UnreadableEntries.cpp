#include "UnreadableEntries.h"
#include <windows.h>
#include <cwchar>
#include <algorithm>
#include <vector>
#include "FileErrorText.h"
#include "MetaDataCacheFile.h"
#include "OutputStream.h"
#include "PathSet.h"
#include "UnixPaths.h"
#include "StatusLine.h"
#include "TraceDisplay.h"
#include "dataservices/DataServicesTrace.h"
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

void OnFileNotOpened(const wchar_t* path, unsigned long error) noexcept
{
    // A name that reaches no file (gone since the listing, or one Wine cannot
    // open by that name) is the walk's to report, not a file without permission.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME) return;
    // What is no file (a device, a named pipe, a socket: refused unopened) holds no tags.
    if (error == ERROR_INVALID_PARAMETER) return;
    // A folder (-d) has no stream to open: it is read by its listing, not here.
    const DWORD attributes = ::GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return;
    ReportUnreadable(path, DescribeWin32Error(error));
}

void OnTraceRecord(TraceLevel, const wchar_t* message, const wchar_t* sourceFile, long line) noexcept
{
    try {
        RecordArguments arguments;
        if (IsStatement(kx::messages::FileNotOpened, sourceFile, line)) {
            if (ReadRecordArguments(kx::messages::FileNotOpened, message, &arguments) && !arguments.strings.empty()) {
                OnFileNotOpened(arguments.strings[0].c_str(), arguments.error);
            }
            return;
        }
        // Not about an entry, but heard by the same watch.
        if (IsStatement(kx::messages::MetaDataCacheNotUsed, sourceFile, line)) {
            ShowMetaDataCacheWarning(message, g_unixPaths);
            return;
        }
        for (const WatchedRecord& watched : kWatchedRecords) {
            if (!IsStatement(watched.message, sourceFile, line)) continue;
            if (!ReadRecordArguments(watched.message, message, &arguments) || arguments.strings.empty()) return;
            // A name with its folder apart: a backslash in the name is no separator.
            if (arguments.strings.size() >= 2) {
                ReportUnreadableEntry(arguments.strings[1], arguments.strings[0], watched.reason(arguments.error));
            } else {
                ReportUnreadable(arguments.strings[0], watched.reason(arguments.error));
            }
            return;
        }
    } catch (...) {}
}

} // namespace

void WatchUnreadableEntries(bool unixPaths) noexcept
{
    g_unixPaths = unixPaths;
    try {
        TraceLoggerState::Process().SetRecordWatch(kx::messages::FolderNotListed.level, OnTraceRecord);
    } catch (...) {}
}

void ReportUnreadableEntry(const std::wstring& folder, const std::wstring& name, const std::wstring& reason) noexcept
{
    try {
        std::wstring prefix = folder;
        if (prefix.empty() || prefix.back() != L'\\') prefix.push_back(L'\\');
        const std::string linux = g_unixPaths ? UnixPathOfEntry(prefix, name) : std::string();
        ReportShown(prefix + name, linux.empty() ? std::wstring() : FromUtf8ForDisplay(linux), reason);
    } catch (...) {}
}

void ReportUnreadable(const std::wstring& path, const std::wstring& reason) noexcept
{
    ReportShown(path, std::wstring(), reason);
}

void ReportShown(const std::wstring& path, const std::wstring& shownAs, const std::wstring& reason) noexcept
{
    ::InterlockedIncrement(&g_unreadable);
    try {
        if (!Reported().Add(path)) return;
        const std::wstring longPrefix = L"\\\\?\\";
        const bool longForm = path.compare(0, longPrefix.size(), longPrefix) == 0;
        const std::wstring shown = !shownAs.empty() ? shownAs
                                   : g_unixPaths    ? LinuxPathForDisplay(path)
                                   : longForm       ? path.substr(longPrefix.size())
                                                    : path;
        LiveStatusLine().WriteErrorLine(L"kxsearch: cannot read " + shown + L": " + reason);
    } catch (...) {}
}

bool AnythingUnreadable() noexcept
{
    return g_unreadable != 0;
}

bool ReadRecordArguments(const TraceMessage& message, const std::wstring& text, RecordArguments* arguments)
{
    // The format's literal pieces, and after each but the last a %s or a %lu.
    std::vector<std::wstring> pieces;
    std::vector<bool> isText;
    const std::wstring format = message.format;
    for (size_t at = 0;;) {
        const size_t text = format.find(L"%s", at);
        const size_t number = format.find(L"%lu", at);
        const size_t next = std::min(text, number);
        pieces.push_back(format.substr(at, next == std::wstring::npos ? next : next - at));
        if (next == std::wstring::npos) break;
        isText.push_back(next == text);
        at = next + (next == text ? 2 : 3);
    }
    const std::wstring& tail = pieces.back();
    if (text.size() < pieces.front().size() + tail.size() ||
        text.compare(0, pieces.front().size(), pieces.front()) != 0 ||
        text.compare(text.size() - tail.size(), tail.size(), tail) != 0) {
        return false;
    }
    // From the end: a name may hold the text that follows it, so each value
    // starts after the last occurrence of the piece before it.
    std::vector<std::wstring> values(isText.size());
    size_t end = text.size() - tail.size();
    for (size_t k = isText.size(); k-- > 0;) {
        const std::wstring& before = pieces[k];
        const size_t at = k == 0 ? 0 : text.rfind(before, end - std::min(end, before.size()));
        if (at == std::wstring::npos || at + before.size() > end || (k > 0 && at < pieces.front().size())) return false;
        values[k] = text.substr(at + before.size(), end - at - before.size());
        end = at;
    }
    arguments->strings.clear();
    arguments->error = 0;
    for (size_t k = 0; k < values.size(); ++k) {
        if (isText[k]) {
            arguments->strings.push_back(values[k]);
        } else {
            arguments->error = std::wcstoul(values[k].c_str(), nullptr, 10);
        }
    }
    return true;
}
