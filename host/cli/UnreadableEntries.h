// What could not be read while kxsearch searched: a folder the walk could not
// list (the plug-in's warning) and a file the data services could not open.
// Each becomes one line on standard error as it happens,
// "kxsearch: cannot read PATH: permission denied"; the search goes on, and
// the exit status becomes 2.
#pragma once
#include <string>
#include <vector>
#include "SearchComponent/src/Plug-Ins/KXSearchPluginFileSystem/TraceMessages.h"

// Installs the watch on the plug-in's trace records and the data services'
// report of failed opens; paths are then shown as Linux paths if unixPaths.
void WatchUnreadableEntries(bool unixPaths) noexcept;

// Names a folder or file that cannot be read (a Windows path), with the reason.
void ReportUnreadable(const std::wstring& path, const std::wstring& reason) noexcept;
// The same for the entry name of folder (a Windows path), which no Windows path may hold.
void ReportUnreadableEntry(const std::wstring& folder, const std::wstring& name, const std::wstring& reason) noexcept;
// The same with the path as it is shown (empty: as the options say).
void ReportShown(const std::wstring& path, const std::wstring& shownAs, const std::wstring& reason) noexcept;

// Whether anything was reported.
bool AnythingUnreadable() noexcept;

// What a record of a message names: its texts (%s) in order and its Win32
// error (%lu; 0 when the message has none).
struct RecordArguments
{
    std::vector<std::wstring> strings;
    unsigned long error = 0;
};

// The arguments of a record of message, read with the message's own format;
// false for any other text.
bool ReadRecordArguments(const TraceMessage& message, const std::wstring& text, RecordArguments* arguments);
