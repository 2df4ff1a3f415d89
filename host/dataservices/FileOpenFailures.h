// Files the data services could not open: an engine in this process may name
// them to its user (a file without read permission is otherwise only a file
// without metadata). Set before a search starts; the report runs on the
// thread that opened the file.
#pragma once

using FileOpenFailureReport = void (*)(const wchar_t* path, unsigned long error) noexcept;

void SetFileOpenFailureReport(FileOpenFailureReport report) noexcept;
// Passes a failed open (the Win32 error) to the report, if any; keeps the thread's last error.
void ReportFileOpenFailure(const wchar_t* path, unsigned long error) noexcept;
