/*
 * Passes failed opens to one process-wide callback, held in an atomic.
 */
#include "FileOpenFailures.h"
#include <windows.h>
#include <atomic>

namespace {

std::atomic<FileOpenFailureReport> g_report{nullptr};

} // namespace

void SetFileOpenFailureReport(FileOpenFailureReport report) noexcept
{
    g_report.store(report);
}

void ReportFileOpenFailure(const wchar_t* path, unsigned long error) noexcept
{
    // Loaded once, so the null test and the call see the same pointer.
    const FileOpenFailureReport report = g_report.load();
    if (report == nullptr) return;
    report(path, error);
    ::SetLastError(error);
}
