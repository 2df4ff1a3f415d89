/*
 * Opens a file, tells by its first bytes whether it is a PDF, and extracts its text up to the cap
 * through either the PDF reader or the general extractor. Read failures are checked before
 * anything is reported, so an interrupted read gives an error and not a false warning. What the
 * text lacks is then traced and passed to the report callback, on the calling thread. The cap and
 * the callback are process-wide atomics, read anew for each file.
 */
#include "FileContentText.h"
#include <atomic>
#include <cstring>
#include <utility>
#include <wrl/client.h>
#include "DataServicesTrace.h"
#include "FileStream.h"
#include "PathName.h"
#include "StreamByteSource.h"
#include "host/content/FileText.h"
#include "host/content/TextDecoding.h"
#ifdef KX_READS_PDF
#include "host/pdf/PdfText.h"
#endif
#include "support/ComException.h"
#include "support/HResult.h"

using Microsoft::WRL::ComPtr;

namespace {

std::atomic<size_t> g_cap{kDefaultContentTextCap};
std::atomic<ContentLossReport> g_lossReport{nullptr};

// The process's ANSI code page for the decoder, looked up once.
void UsePlatformAnsiCodePage() noexcept
{
    // The initializer of a local static runs once, and threads that arrive meanwhile wait for it,
    // so the table is set before any of them decodes.
    static const bool done = [] {
        char32_t table[256];
        for (int byte = 0; byte < 256; ++byte) {
            const char single = static_cast<char>(byte);
            wchar_t unit = 0;
            const int made = ::MultiByteToWideChar(CP_ACP, 0, &single, 1, &unit, 1);
            // A byte that does not convert to exactly one unit on its own becomes U+FFFD, the
            // replacement character.
            table[byte] = made == 1 ? static_cast<char32_t>(unit) : 0xFFFD;
        }
        SetAnsiCodePage(table);
        return true;
    }();
    (void)done;
}

// Goes by content, not by name, and wants the mark at offset 0; a file shorter than five bytes is
// no PDF.
bool IsPdf(ByteSource& source) noexcept
{
    char header[5];
    return ReadExactly(source, 0, header, sizeof header) && std::memcmp(header, "%PDF-", sizeof header) == 0;
}

// Without qpdf (a first use that builds it meanwhile) a PDF has no text yet, as it has no properties.
#ifdef KX_READS_PDF
constexpr bool kReadsPdf = true;
#else
constexpr bool kReadsPdf = false;
#endif

FileText PdfFileText(ByteSource& source, size_t cap)
{
#ifndef KX_READS_PDF
    (void)source;
    (void)cap;
    return FileText{};
#else
    ContentTextSink sink(cap);
    const PdfTextRead read = ReadPdfText(source, sink);
    FileText file;
    file.hasText = read.pdf;
    // Text is missing at the end either because the sink reached the cap or because the reader
    // left pages out; both count as cut.
    file.cut = sink.Cut() || read.pagesCut;
    file.pages = read.pages;
    file.pagesWithoutText = read.unreadPages;
    file.text = sink.TakeText();
    return file;
#endif
}

} // namespace

void SetContentTextCap(size_t units) noexcept
{
    g_cap.store(units);
}

size_t ContentTextCap() noexcept
{
    return g_cap.load();
}

void SetContentLossReport(ContentLossReport report) noexcept
{
    g_lossReport.store(report);
}

HRESULT ReadFileContentText(const wchar_t* path, std::wstring* text) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, text);
    // Cleared before any step that can fail, so a failure never leaves the caller with the text of
    // an earlier file.
    text->clear();
    RETURN_HR_IF_NULL(E_INVALIDARG, path);
    UsePlatformAnsiCodePage();
    return kx::GuardedCall([&]() -> HRESULT {
        ComPtr<IStream> stream;
        RETURN_IF_FAILED(OpenFileStream(path, &stream));
        STATSTG stat{};
        RETURN_IF_FAILED(stream->Stat(&stat, STATFLAG_NONAME));
        StreamByteSource source(stream.Get(), stat.cbSize.QuadPart);
        // Read once, so that the warning below names the cap the extraction used, even if another
        // thread sets a new one meanwhile.
        const size_t cap = ContentTextCap();
        const bool pdf = IsPdf(source);
        FileText file = pdf ? PdfFileText(source, cap) : ExtractFileText(source, LastPathComponent(path), cap);
        // A stopped search, or a file that fails mid-way: what was read is not trusted.
        RETURN_IF_FAILED(source.ReadFailure());
        const ContentLossReport report = g_lossReport.load();
        // A locked or damaged PDF holds text that no search reads, which the person must hear of.
        if (pdf && kReadsPdf && !file.hasText) {
            TracePdfTextNotOpened(path);
            if (report != nullptr) report(path, ContentLoss::NotOpened);
        }
        // Also the way out for the PDF just reported: to the caller it is a file without text, not
        // an error.
        if (!file.hasText) return S_FALSE;
        if (file.cut) {
            TraceContentCut(path, cap);
            if (report != nullptr) report(path, ContentLoss::Cut);
        }
        // Independent of the cut above: one PDF can be reported for both.
        if (file.pagesWithoutText > 0) {
            TracePagesWithoutText(path, file.pagesWithoutText, file.pages);
            if (report != nullptr) report(path, ContentLoss::PagesWithoutText);
        }
        *text = std::move(file.text);
        return S_OK;
    });
}
