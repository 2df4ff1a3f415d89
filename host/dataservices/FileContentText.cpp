#include "FileContentText.h"
#include <atomic>
#include <utility>
#include <wrl/client.h>
#include "DataServicesTrace.h"
#include "FileStream.h"
#include "PathName.h"
#include "StreamByteSource.h"
#include "host/content/FileText.h"
#include "host/content/TextDecoding.h"
#include "support/ComException.h"
#include "support/HResult.h"

using Microsoft::WRL::ComPtr;

namespace {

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
        STATSTG stat{};
        RETURN_IF_FAILED(stream->Stat(&stat, STATFLAG_NONAME));
        StreamByteSource source(stream.Get(), stat.cbSize.QuadPart);
        const size_t cap = ContentTextCap();
        FileText file = ExtractFileText(source, LastPathComponent(path), cap);
        // A stopped search, or a file that fails mid-way: what was read is not trusted.
        RETURN_IF_FAILED(source.ReadFailure());
        if (!file.hasText) return S_FALSE;
        if (file.cut) {
            TraceContentCut(path, cap);
            if (const ContentCutReport report = g_cutReport.load()) report(path);
        }
        *text = std::move(file.text);
        return S_OK;
    });
}
