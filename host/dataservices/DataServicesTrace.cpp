/*
 * Writes the warnings of the data services. A trace function first raises a per-thread counter,
 * then opens a log, and formats its text only if the level is enabled, so a warning nobody listens
 * to costs no formatting but still counts. A caller that compares the counter before and after a
 * read learns whether that read traced anything on its own thread. The noexcept functions drop a
 * warning whose formatting or writing throws; the others let the exception out to their caller.
 */
#include "DataServicesTrace.h"
#include "support/TraceLog.h"

namespace {

// Never reset, so only the difference between two readings on the same thread means anything.
thread_local unsigned t_traces = 0;

} // namespace

unsigned DataServicesTracesOnThread() noexcept
{
    return t_traces;
}

void TraceFileNotOpened(const wchar_t* path, unsigned long error) noexcept
{
    // Raised outside the try, so the failed open counts even when the message cannot be built.
    ++t_traces;
    // An exception leaving a noexcept function would end the process; here the warning is lost
    // instead, and the last error is still restored below.
    try {
        CTraceLog log(kDataServicesModuleName);
        if (log.IsEnabled(kx::messages::FileNotOpened.level)) {
            const kx::UniqueBstr text(
                FormatBstr(kx::messages::FileNotOpened.format, path == nullptr ? L"" : path, error));
            // Source path and line come from the message constant, not from __FILE__ and __LINE__,
            // so the record names the same origin wherever this function stands.
            log.Write(kx::messages::FileNotOpened.level, text.Get(), kx::messages::FileNotOpened.sourcePath,
                      kx::messages::FileNotOpened.line);
        }
    } catch (...) {}
    ::SetLastError(error);
}

void TraceLengthNotRead(const wchar_t* path, LengthLoss loss)
{
    ++t_traces;
    CTraceLog log(kDataServicesModuleName);
    if (!log.IsEnabled(TraceLevel::Warning)) return;
    // Every loss but BeyondAddressableLength gets the second text, so the caller must sort out
    // None beforehand.
    const wchar_t* format = loss == LengthLoss::BeyondAddressableLength
                                ? L"The length of '%s' is not known: it is larger than the 2 GiB the reader reaches; "
                                  L"its tags, size and time are kept."
                                : L"The length of '%s' is not known: no last page within 4 MiB of its end; its tags, "
                                  L"size and time are kept.";
    const kx::UniqueBstr text(FormatBstr(format, path == nullptr ? L"" : path));
    log.WriteWarning(text.Get(), _CRT_WIDE(__FILE__), __LINE__);
}

void TraceContentCut(const wchar_t* path, size_t cap)
{
    ++t_traces;
    CTraceLog log(kDataServicesModuleName);
    if (!log.IsEnabled(TraceLevel::Warning)) return;
    // The format's %d takes an int, hence the cast of the size_t: a cap of 1 << 20 is shown as
    // 1048576.
    const kx::UniqueBstr text(FormatBstr(L"The text of '%s' is searched only up to its first %d characters: its "
                                         L"text goes on past the cap of text per file.",
                                         path == nullptr ? L"" : path, static_cast<int>(cap)));
    log.WriteWarning(text.Get(), _CRT_WIDE(__FILE__), __LINE__);
}

void TracePagesWithoutText(const wchar_t* path, uint32_t unread, uint32_t pages)
{
    ++t_traces;
    CTraceLog log(kDataServicesModuleName);
    if (!log.IsEnabled(TraceLevel::Warning)) return;
    // The arguments follow the order of the sentence: unread 3 and pages 10 give "3 of the 10
    // pages".
    const kx::UniqueBstr text(FormatBstr(L"%d of the %d pages of '%s' have no text to search: a scanned page is an "
                                         L"image, and a font without a Unicode map shows no characters.",
                                         static_cast<int>(unread), static_cast<int>(pages),
                                         path == nullptr ? L"" : path));
    log.WriteWarning(text.Get(), _CRT_WIDE(__FILE__), __LINE__);
}

void TracePdfTextNotOpened(const wchar_t* path)
{
    ++t_traces;
    CTraceLog log(kDataServicesModuleName);
    if (!log.IsEnabled(TraceLevel::Warning)) return;
    const kx::UniqueBstr text(FormatBstr(L"The text of '%s' is not searched: the PDF does not open (it is encrypted "
                                         L"with a password, or damaged).",
                                         path == nullptr ? L"" : path));
    log.WriteWarning(text.Get(), _CRT_WIDE(__FILE__), __LINE__);
}

void TraceDocumentLocked(const wchar_t* path)
{
    ++t_traces;
    CTraceLog log(kDataServicesModuleName);
    if (!log.IsEnabled(TraceLevel::Warning)) return;
    const kx::UniqueBstr text(FormatBstr(L"The properties of '%s' are not read: it is encrypted with a password; its "
                                         L"size and time are kept.",
                                         path == nullptr ? L"" : path));
    log.WriteWarning(text.Get(), _CRT_WIDE(__FILE__), __LINE__);
}

void TraceMetaDataCacheNotUsed(const wchar_t* path, MetaDataCacheTrouble trouble, const wchar_t* detail) noexcept
{
    ++t_traces;
    // Each text chosen below takes the path first and the detail second, so a single FormatBstr
    // call serves all of them; a new case must keep that order.
    const wchar_t* format = nullptr;
    switch (trouble) {
    case MetaDataCacheTrouble::Damaged:
        format = L"The metadata cache '%s' is damaged (%s): this search goes on without it. Delete the file to clear "
                 L"the cache.";
        break;
    case MetaDataCacheTrouble::Replaced:
        format = L"The metadata cache '%s' was damaged (%s): this search goes on without it, and an empty cache now "
                 L"takes its place.";
        break;
    case MetaDataCacheTrouble::Foreign:
        format = L"'%s' is another program's database, not a metadata cache (%s): the search goes on without a "
                 L"cache. Set KXSEARCH_METADATA_CACHE to a file of the cache's own.";
        break;
    case MetaDataCacheTrouble::Unusable:
        format = L"The metadata cache '%s' cannot be used (%s): this search goes on without it. Delete the file to "
                 L"clear the cache, or make its folder writable.";
        break;
    }
    // Formatting may throw, as in the functions above that are not noexcept, but a search that
    // goes on without its cache must not fail over a warning.
    try {
        CTraceLog log(kDataServicesModuleName);
        if (!log.IsEnabled(TraceLevel::Warning)) return;
        const kx::UniqueBstr text(FormatBstr(format, path, detail));
        log.WriteWarning(text.Get(), _CRT_WIDE(__FILE__), __LINE__);
    } catch (...) {}
}
