#include "TraceOutput.h"
#include <cwchar>
#include "support/HResult.h"

HRESULT TraceOutput::SetTarget(const wchar_t* target) noexcept
{
    RETURN_HR_IF(E_INVALIDARG, target == nullptr || target[0] == L'\0');
    if (::_wcsicmp(target, L"stderr") == 0) {
        m_file.Reset();
        return S_OK;
    }
    // Append-only access keeps each record at the end even when other
    // processes write to the same file.
    const HANDLE file = ::CreateFileW(target, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    RETURN_LAST_ERROR_IF(file == INVALID_HANDLE_VALUE);
    m_file.Reset(file);
    return S_OK;
}

HRESULT TraceOutput::Write(const std::string& record) noexcept
{
    const HANDLE handle = m_file ? m_file.Get() : ::GetStdHandle(STD_ERROR_HANDLE);
    // A process without standard error simply has nowhere to trace to.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return S_FALSE;
    const char* data = record.data();
    size_t remaining = record.size();
    while (remaining > 0) {
        DWORD written = 0;
        RETURN_LAST_ERROR_IF(!::WriteFile(handle, data, static_cast<DWORD>(remaining), &written, nullptr));
        RETURN_HR_IF(E_FAIL, written == 0);
        data += written;
        remaining -= written;
    }
    return S_OK;
}
