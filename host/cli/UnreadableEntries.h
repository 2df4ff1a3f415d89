// What could not be read while kxsearch searched: a folder the walk could not
// list (the plug-in's warning) and a file the data services could not open.
// Each becomes one line on standard error as it happens,
// "kxsearch: cannot read PATH: permission denied"; the search goes on, and
// the exit status becomes 2.
#pragma once
#include <string>
#include "support/TraceMessages.h"

// Installs the watch on the plug-in's trace records and the data services'
// report of failed opens; paths are then shown as Linux paths if unixPaths.
void WatchUnreadableEntries(bool unixPaths) noexcept;

// Names a folder or file that cannot be read (a Windows path), with the reason.
void ReportUnreadable(const std::wstring& path, const std::wstring& reason) noexcept;

// Whether anything was reported.
bool AnythingUnreadable() noexcept;

// The path and the Win32 error (0 when the message has none) of a record of
// message, read with the message's own format; false for any other text.
bool ReadRecordPath(const TraceMessage& message, const std::wstring& text, std::wstring* path, unsigned long* error);
