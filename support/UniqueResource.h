// One RAII template; each resource kind is one line below.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <utility>

namespace kx {

// Traits: Type, Invalid() and Close(Type).
template <class Traits>
class UniqueResource
{
    using T = typename Traits::Type;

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
    bool IsValid() const noexcept { return m_value != Traits::Invalid(); }
    explicit operator bool() const noexcept { return IsValid(); }

    void Reset(T value = Traits::Invalid()) noexcept
    {
        if (m_value != Traits::Invalid()) Traits::Close(m_value);
        m_value = value;
    }
    [[nodiscard]] T Release() noexcept { return std::exchange(m_value, Traits::Invalid()); }
    // For out parameters: frees what is held and hands out the slot.
    T* Receive() noexcept
    {
        Reset();
        return &m_value;
    }

private:
    T m_value = Traits::Invalid();
};

namespace detail {
template <class T, void (*CloseFunction)(T) noexcept>
struct NullInvalid
{
    using Type = T;
    static T Invalid() noexcept { return nullptr; }
    static void Close(T value) noexcept { CloseFunction(value); }
};
inline void CloseHandleChecked(HANDLE h) noexcept
{
    ::CloseHandle(h);
}
inline void CloseKey(HKEY key) noexcept
{
    ::RegCloseKey(key);
}
inline void FreeBstr(BSTR s) noexcept
{
    ::SysFreeString(s);
}

template <class T>
void FreeFromProcessHeap(T* memory) noexcept
{
    ::HeapFree(::GetProcessHeap(), 0, memory);
}

template <class T>
void FreeLocal(T* memory) noexcept
{
    ::LocalFree(memory);
}

template <class T>
void FreeCoTaskMem(T* memory) noexcept
{
    ::CoTaskMemFree(memory);
}
struct FindHandleTraits
{
    using Type = HANDLE;
    static HANDLE Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) noexcept { ::FindClose(h); }
};
struct FileHandleTraits
{
    using Type = HANDLE;
    static HANDLE Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) noexcept { ::CloseHandle(h); }
};
} // namespace detail

using UniqueHandle = UniqueResource<detail::NullInvalid<HANDLE, detail::CloseHandleChecked>>;
using UniqueFindHandle = UniqueResource<detail::FindHandleTraits>;
using UniqueFileHandle = UniqueResource<detail::FileHandleTraits>; // CreateFileW
using UniqueHKey = UniqueResource<detail::NullInvalid<HKEY, detail::CloseKey>>;
using UniqueBstr = UniqueResource<detail::NullInvalid<BSTR, detail::FreeBstr>>;
template <class T> // what Wine's path conversions return
using UniqueProcessHeapPtr = UniqueResource<detail::NullInvalid<T*, detail::FreeFromProcessHeap<T>>>;
template <class T> // FormatMessageW's FORMAT_MESSAGE_ALLOCATE_BUFFER
using UniqueLocalPtr = UniqueResource<detail::NullInvalid<T*, detail::FreeLocal<T>>>;
template <class T> // a COM out parameter the callee allocated (STATSTG::pwcsName)
using UniqueCoTaskMemPtr = UniqueResource<detail::NullInvalid<T*, detail::FreeCoTaskMem<T>>>;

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
