// One RAII template; each resource kind is one line below.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <utility>

namespace kx {

template <class T, T Invalid, void (*Close)(T) noexcept>
class UniqueResource
{
public:
    UniqueResource() noexcept = default;
    explicit UniqueResource(T value) noexcept : m_value(value) {}
    UniqueResource(UniqueResource&& other) noexcept : m_value(other.Release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;
    ~UniqueResource() { Reset(); }

    T Get() const noexcept { return m_value; }
    bool IsValid() const noexcept { return m_value != Invalid; }
    explicit operator bool() const noexcept { return IsValid(); }

    void Reset(T value = Invalid) noexcept
    {
        if (m_value != Invalid) Close(m_value);
        m_value = value;
    }
    [[nodiscard]] T Release() noexcept { return std::exchange(m_value, Invalid); }
    // For out parameters: frees what is held and hands out the slot.
    T* Receive() noexcept
    {
        Reset();
        return &m_value;
    }

private:
    T m_value = Invalid;
};

namespace detail {
inline void CloseHandleChecked(HANDLE h) noexcept { ::CloseHandle(h); }
inline void CloseFind(HANDLE h) noexcept { ::FindClose(h); }
inline void CloseKey(HKEY key) noexcept { ::RegCloseKey(key); }
inline void FreeBstr(BSTR s) noexcept { ::SysFreeString(s); }
} // namespace detail

using UniqueHandle = UniqueResource<HANDLE, nullptr, detail::CloseHandleChecked>;
using UniqueFindHandle = UniqueResource<HANDLE, INVALID_HANDLE_VALUE, detail::CloseFind>;
using UniqueHKey = UniqueResource<HKEY, nullptr, detail::CloseKey>;
using UniqueBstr = UniqueResource<BSTR, nullptr, detail::FreeBstr>;

// A VARIANT that is cleared when it goes out of scope.
class UniqueVariant : public VARIANT
{
public:
    UniqueVariant() noexcept { ::VariantInit(this); }
    ~UniqueVariant() { ::VariantClear(this); }
    UniqueVariant(const UniqueVariant&) = delete;
    UniqueVariant& operator=(const UniqueVariant&) = delete;
    HRESULT Clear() noexcept { return ::VariantClear(this); }
};

} // namespace kx
