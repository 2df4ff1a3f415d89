#include "FileContentText.h"
#include <atomic>
#include <memory>
#include <vector>
#include <wrl/client.h>
#include "DataServicesTrace.h"
#include "FileStream.h"
#include "PathName.h"
#include "host/content/ContentExtractor.h"
#include "support/ComException.h"
#include "support/HResult.h"

using Microsoft::WRL::ComPtr;

namespace {

// Large enough that a read's system call is a small part of its cost.
constexpr ULONG kReadSize = 64 * 1024;

std::atomic<size_t> g_cap{kDefaultContentTextCap};
std::atomic<ContentCutReport> g_cutReport{nullptr};

// The process's ANSI code page for the decoder, looked up once.
void UsePlatformAnsiCodePage() noexcept
{
    static const bool done = [] {
        char32_t table[256];
        for (int byte = 0; byte < 256; ++byte) {
            const char single = static_cast<char>(byte);
            wchar_t unit = 0;
            const int made = ::MultiByteToWideChar(CP_ACP, 0, &single, 1, &unit, 1);
            table[byte] = made == 1 ? static_cast<char32_t>(unit) : 0xFFFD;
        }
        SetAnsiCodePage(table);
        return true;
    }();
    (void)done;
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

void SetContentCutReport(ContentCutReport report) noexcept
{
    g_cutReport.store(report);
}

HRESULT ReadFileContentText(const wchar_t* path, std::wstring* text) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, text);
    text->clear();
    RETURN_HR_IF_NULL(E_INVALIDARG, path);
    UsePlatformAnsiCodePage();
    return kx::GuardedCall([&]() -> HRESULT {
        ComPtr<IStream> stream;
        RETURN_IF_FAILED(OpenFileStream(path, &stream));
        const size_t cap = ContentTextCap();
        ContentExtractor extractor(LastPathComponent(path), cap);
        STATSTG stat{};
        if (SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME))) extractor.ExpectBytes(stat.cbSize.QuadPart);
        const std::unique_ptr<uint8_t[]> buffer(new uint8_t[kReadSize]);
        while (extractor.WantsMore()) {
            ULONG read = 0;
            const HRESULT hr = stream->Read(buffer.get(), kReadSize, &read);
            RETURN_IF_FAILED(hr);
            extractor.Feed(buffer.get(), read);
            // A short read is the file's end.
            if (hr == S_FALSE) break;
        }
        extractor.Finish();
        if (extractor.Format() == ContentFormat::Binary) return S_FALSE;
        if (extractor.Cut()) {
            TraceContentCut(path, cap);
            if (const ContentCutReport report = g_cutReport.load()) report(path);
        }
        *text = extractor.TakeText();
        return S_OK;
    });
}
