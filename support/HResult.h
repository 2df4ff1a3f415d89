// Flat HRESULT plumbing: each macro evaluates its argument once and returns early.
#pragma once
#include <windows.h>

#define RETURN_IF_FAILED(expr)                      \
    do {                                            \
        const HRESULT kx_hr_ = (expr);              \
        if (FAILED(kx_hr_)) return kx_hr_;          \
    } while (0)

#define RETURN_HR_IF(hr, condition)                 \
    do {                                            \
        if (condition) return (hr);                 \
    } while (0)

#define RETURN_HR_IF_NULL(hr, pointer) RETURN_HR_IF((hr), (pointer) == nullptr)

#define RETURN_IF_NULL_ALLOC(pointer) RETURN_HR_IF(E_OUTOFMEMORY, (pointer) == nullptr)

#define RETURN_LAST_ERROR_IF(condition)                         \
    do {                                                        \
        if (condition) return kx::HResultFromLastError();       \
    } while (0)

namespace kx {

// The calling thread's last Win32 error as an HRESULT; E_FAIL when none was set.
inline HRESULT HResultFromLastError() noexcept
{
    const DWORD error = GetLastError();
    return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

} // namespace kx
