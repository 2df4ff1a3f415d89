// What could not be read while kxsearch searched: a folder the walk could not
// list (the plug-in's warning) and a file the data services could not open.
// Each becomes one line on standard error as it happens,
// "kxsearch: cannot read PATH: permission denied"; the search goes on, and
// the exit status becomes 2.
#pragma once
#include <string>

// Installs the watch on the plug-in's trace records and the data services'
// report of failed opens; paths are then shown as Linux paths if unixPaths.
void WatchUnreadableEntries(bool unixPaths) noexcept;

// Names a folder or file that cannot be read (a Windows path and the Win32 error).
void ReportUnreadable(const std::wstring& path, unsigned long error) noexcept;

// Whether anything was reported.
bool AnythingUnreadable() noexcept;

// The folder and the Win32 error of the plug-in's record that it could not
// list a folder, read with the message's own format; false for any other record.
bool ReadFolderNotListed(const std::wstring& message, std::wstring* path, unsigned long* error);
