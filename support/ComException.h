// Failures inside the system travel as exceptions carrying an HRESULT and are
// turned back into an HRESULT at every interface boundary by GuardedCall.
#pragma once
#include <windows.h>
#include <new>

namespace kx {

struct ComException
{
    HRESULT hr;
};

[[noreturn]] inline void ThrowHResult(HRESULT hr)
{
    throw ComException{hr};
}

// Runs body (which returns an HRESULT) so that no exception leaves it.
template <class Body>
HRESULT GuardedCall(Body&& body) noexcept
{
    try {
        return body();
    } catch (const ComException& e) {
        return e.hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

} // namespace kx
