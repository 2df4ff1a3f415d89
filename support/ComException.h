// Failures inside the system travel as exceptions carrying an HRESULT and are
// turned back into an HRESULT at every interface boundary by GuardedCall.
#pragma once
#include <windows.h>
#include <new>
#include "HResult.h"

namespace kx {

struct ComException
{
    HRESULT hr;
};

[[noreturn]] inline void ThrowHResult(HRESULT hr)
{
    throw ComException{hr};
}

// Runs body (which returns an HRESULT) so that no exception leaves it; an
// exception becomes an HRESULT and goes to the module's failure hook with
// its kind and the place of the call.
template <class Body>
HRESULT GuardedCall(Body&& body, const char* file = __builtin_FILE(), int line = __builtin_LINE()) noexcept
{
    try {
        return body();
    } catch (const ComException& e) {
        return detail::ReportFailure(file, line, "GuardedCall", e.hr, "kx::ComException");
    } catch (const std::bad_alloc&) {
        return detail::ReportFailure(file, line, "GuardedCall", E_OUTOFMEMORY, "std::bad_alloc");
    } catch (...) {
        return detail::ReportFailure(file, line, "GuardedCall", E_FAIL, "an unknown exception");
    }
}

} // namespace kx
