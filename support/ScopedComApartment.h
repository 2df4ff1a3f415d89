// Joins the calling thread to a COM apartment for a scope; every thread of the
// system that uses COM starts with one at its top.
#pragma once
#include <objbase.h>

namespace kx {

class ScopedComApartment
{
public:
    explicit ScopedComApartment(DWORD model = COINIT_MULTITHREADED) noexcept : m_hr(::CoInitializeEx(nullptr, model)) {}
    ~ScopedComApartment()
    {
        if (SUCCEEDED(m_hr)) ::CoUninitialize();
    }
    ScopedComApartment(const ScopedComApartment&) = delete;
    ScopedComApartment& operator=(const ScopedComApartment&) = delete;

    // S_FALSE when the thread already was in that apartment; a failure when it is in another.
    HRESULT Result() const noexcept { return m_hr; }

private:
    HRESULT m_hr;
};

} // namespace kx
