// Flat HRESULT plumbing: each macro evaluates its argument once, returns early,
// and tells the one failure hook where a failure left a function.
#pragma once
#include <windows.h>
#include <type_traits>

namespace kx {

// Where a failure was returned: what a trace build or a debugger wants to see.
struct FailureInfo
{
    const char* file;
    int line;
    const char* expression;
    HRESULT hr;
    // What GuardedCall caught ("kx::ComException", "std::bad_alloc", "an
    // unknown exception"); null for a failure returned as an HRESULT.
    const char* exception = nullptr;
};

using FailureHook = void (*)(const FailureInfo&) noexcept;

namespace detail {
// One hook per module; none by default, so the macros cost a load and a branch.
inline FailureHook g_failureHook = nullptr;

inline HRESULT ReportFailure(const char* file, int line, const char* expression, HRESULT hr,
                             const char* exception = nullptr) noexcept
{
    if (const FailureHook hook = g_failureHook) hook(FailureInfo{file, line, expression, hr, exception});
    return hr;
}
} // namespace detail

// Installs the hook (nullptr removes it) and hands back the previous one.
inline FailureHook SetFailureHook(FailureHook hook) noexcept
{
    const FailureHook previous = detail::g_failureHook;
    detail::g_failureHook = hook;
    return previous;
}

// The calling thread's last Win32 error as an HRESULT; E_FAIL when none was set.
inline HRESULT HResultFromLastError() noexcept
{
    const DWORD error = GetLastError();
    return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

} // namespace kx

// A bool or a DWORD error code would otherwise convert to an HRESULT and read the wrong way round.
#define KX_CHECK_IS_HRESULT(value) \
    static_assert(std::is_same_v<std::decay_t<decltype(value)>, HRESULT>, "the expression must be an HRESULT")

#define KX_RETURN_FAILURE(hr, text) return ::kx::detail::ReportFailure(__FILE__, __LINE__, text, (hr))

#define RETURN_IF_FAILED(expr)                                \
    do {                                                      \
        const auto kx_hr_ = (expr);                           \
        KX_CHECK_IS_HRESULT(kx_hr_);                          \
        if (FAILED(kx_hr_)) KX_RETURN_FAILURE(kx_hr_, #expr); \
    } while (0)

#define RETURN_HR_IF(hr, condition)                         \
    do {                                                    \
        KX_CHECK_IS_HRESULT(hr);                            \
        if (condition) KX_RETURN_FAILURE((hr), #condition); \
    } while (0)

#define RETURN_HR_IF_NULL(hr, pointer) RETURN_HR_IF((hr), (pointer) == nullptr)

#define RETURN_IF_NULL_ALLOC(pointer) RETURN_HR_IF(E_OUTOFMEMORY, (pointer) == nullptr)

#define RETURN_LAST_ERROR_IF(condition)                                             \
    do {                                                                            \
        if (condition) KX_RETURN_FAILURE(::kx::HResultFromLastError(), #condition); \
    } while (0)
