#include "CliQuerySink.h"
#include <string>
#include <wrl/client.h>
#include "OutputStream.h"
#include "ResultFormat.h"
#include "support/ComException.h"
#include "support/HResult.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr long StateCompleted = 2;
constexpr long StateAborted = 3;
constexpr DWORD kProgressIntervalMs = 100;

std::wstring ToWString(const kx::UniqueBstr& text)
{
    return text ? std::wstring(text.Get(), ::SysStringLen(text.Get())) : std::wstring();
}

} // namespace

HRESULT CKXSearchCliQuerySink::Initialize(const ResultPrinting* printing, bool showProgress) noexcept
{
    m_printing = printing;
    m_showProgress = showProgress;
    m_runEnded.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    RETURN_LAST_ERROR_IF(!m_runEnded);
    m_outputClosed.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    RETURN_LAST_ERROR_IF(!m_outputClosed);
    return S_OK;
}

STDMETHODIMP CKXSearchCliQuerySink::OnResult(IKXSearchQueryResult* result) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, result);
    ::InterlockedIncrement(&m_resultCount);
    if (m_printing != nullptr) RETURN_IF_FAILED(PrintResult(result));
    ShowProgress(false);
    return S_OK;
}

HRESULT CKXSearchCliQuerySink::PrintResult(IKXSearchQueryResult* result) noexcept
{
    return kx::GuardedCall([&]() -> HRESULT {
        ResultFields fields;
        kx::UniqueBstr path;
        RETURN_IF_FAILED(result->GetPath(path.Receive()));
        fields.path = ToWString(path);
        if (m_printing->unixPaths) fields.path = ToUnixPath(fields.path);
        if (m_printing->format != OutputFormat::Paths) {
            kx::UniqueBstr name;
            RETURN_IF_FAILED(result->GetName(name.Receive()));
            fields.name = ToWString(name);
            ComPtr<IKXSearchQueryResult2> result2;
            kx::UniqueBstr sourceType;
            if (SUCCEEDED(result->QueryInterface(IID_PPV_ARGS(&result2)))) {
                RETURN_IF_FAILED(result2->GetSourceType(sourceType.Receive()));
            }
            fields.sourceType = ToWString(sourceType);
        }
        ClearProgress();
        StandardOutput().Write(FormatResultLine(m_printing->format, fields));
        if (StandardOutput().IsClosed()) ::SetEvent(m_outputClosed.Get());
        return S_OK;
    });
}

void CKXSearchCliQuerySink::ShowProgress(bool force) noexcept
{
    if (!m_showProgress) return;
    const DWORD now = ::GetTickCount();
    if (!force && m_progressShown && now - m_lastProgressTick < kProgressIntervalMs) return;
    m_lastProgressTick = now;
    kx::GuardedCall([&]() -> HRESULT {
        StandardOutput().Flush();
        StandardError().Write(L"\r" + std::to_wstring(m_resultCount) + L" results");
        m_progressShown = true;
        return S_OK;
    });
}

void CKXSearchCliQuerySink::ClearProgress() noexcept
{
    if (!m_progressShown) return;
    m_progressShown = false;
    kx::GuardedCall([]() -> HRESULT {
        StandardError().Write(L"\r                              \r");
        return S_OK;
    });
}

STDMETHODIMP CKXSearchCliQuerySink::OnError(HRESULT, BSTR) noexcept
{
    return S_OK;
}

STDMETHODIMP CKXSearchCliQuerySink::OnMessage(BSTR) noexcept
{
    return S_OK;
}

STDMETHODIMP CKXSearchCliQuerySink::OnStateChanged(long state) noexcept
{
    if (state == StateCompleted || state == StateAborted) ::SetEvent(m_runEnded.Get());
    return S_OK;
}

STDMETHODIMP CKXSearchCliQuerySink::OnProgressChanged(double) noexcept
{
    return S_OK;
}
