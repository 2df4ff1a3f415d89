// The object root, the interface map and the object wrappers. A class lists
// its interfaces once (BEGIN_COM_MAP); IUnknown and the module lock come from
// here, never written per class.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <climits>
#include <wrl/client.h>
#include <new>
#include <type_traits>
#include <utility>
#include "AtlModule.h"
#include "../ComException.h"
#include "../CriticalSection.h"
#include "../HResult.h"

namespace kx {
// The object lock of a root whose class guards its state in its own way.
struct NoObjectLock
{
    HRESULT Init() noexcept { return S_OK; }
    void Enter() noexcept {}
    void Leave() noexcept {}
};
} // namespace kx

struct CComMultiThreadModel
{
    using ObjectLock = kx::CriticalSection;
    static ULONG Increment(volatile LONG* p) noexcept { return ::InterlockedIncrement(p); }
    static ULONG Decrement(volatile LONG* p) noexcept { return ::InterlockedDecrement(p); }
};

// Interlocked counts without the root's critical section, which under Wine
// costs a heap block and a lock set-up for every object.
struct CComMultiThreadModelNoCS : CComMultiThreadModel
{
    using ObjectLock = kx::NoObjectLock;
};

struct KXInterfaceMapEntry
{
    const IID* iid;
    DWORD_PTR offset;
};

template <class ThreadModel>
class CComObjectRootEx
{
public:
    CComObjectRootEx() noexcept = default;
    CComObjectRootEx(const CComObjectRootEx&) = delete;
    CComObjectRootEx& operator=(const CComObjectRootEx&) = delete;

    // The object lock is created before the object is handed out.
    HRESULT InitialConstruct() noexcept { return m_critsec.Init(); }
    HRESULT FinalConstruct() noexcept { return S_OK; }
    void FinalRelease() noexcept {}

    ULONG InternalAddRef() noexcept { return ThreadModel::Increment(&m_dwRef); }
    ULONG InternalRelease() noexcept { return ThreadModel::Decrement(&m_dwRef); }
    void Lock() noexcept { m_critsec.Enter(); }
    void Unlock() noexcept { m_critsec.Leave(); }

    static HRESULT InternalQueryInterface(void* self, const KXInterfaceMapEntry* entries, REFIID iid,
                                          void** ppv) noexcept
    {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        // IUnknown is answered with the first interface of the map.
        if (::InlineIsEqualGUID(iid, IID_IUnknown)) return Answer(self, entries[0], ppv);
        for (const KXInterfaceMapEntry* entry = entries; entry->iid != nullptr; ++entry) {
            if (::InlineIsEqualGUID(iid, *entry->iid)) return Answer(self, *entry, ppv);
        }
        return E_NOINTERFACE;
    }

protected:
    volatile LONG m_dwRef = 0;
    typename ThreadModel::ObjectLock m_critsec;

private:
    static HRESULT Answer(void* self, const KXInterfaceMapEntry& entry, void** ppv) noexcept
    {
        auto* unknown = reinterpret_cast<IUnknown*>(reinterpret_cast<DWORD_PTR>(self) + entry.offset);
        unknown->AddRef();
        *ppv = unknown;
        return S_OK;
    }
};

#define KX_OFFSET_OF_CLASS(base, derived) \
    (reinterpret_cast<DWORD_PTR>(static_cast<base*>(reinterpret_cast<derived*>(8))) - 8)

// The map is a brace list split across macros, which no formatter reads whole.
// clang-format off
#define BEGIN_COM_MAP(cls)                                           \
public:                                                              \
    typedef cls ComMapClass;                                         \
    static const KXInterfaceMapEntry* GetInterfaceEntries() noexcept \
    {                                                                \
        static const KXInterfaceMapEntry entries[] = {

// An interface answered under its own id.
#define COM_INTERFACE_ENTRY(itf) {&__uuidof(itf), KX_OFFSET_OF_CLASS(itf, ComMapClass)},
// An interface answered under another id (one vtable serving two ids).
#define COM_INTERFACE_ENTRY_IID(iid, itf) {&(iid), KX_OFFSET_OF_CLASS(itf, ComMapClass)},

#define END_COM_MAP()                                                         \
            {nullptr, 0}};                                                    \
        return entries;                                                       \
    }                                                                         \
    HRESULT QueryMappedInterface(REFIID iid, void** ppv) noexcept             \
    {                                                                         \
        return InternalQueryInterface(this, GetInterfaceEntries(), iid, ppv); \
    }                                                                         \
    STDMETHOD_(ULONG, AddRef)() override = 0;                                 \
    STDMETHOD_(ULONG, Release)() override = 0;                                \
    STDMETHOD(QueryInterface)(REFIID, void**) override = 0;
// clang-format on

// An object of the module: holds a module lock from construction to destruction.
template <class Base>
class CComObject final : public Base
{
public:
    CComObject() noexcept { g_binaryModule->Lock(); }
    ~CComObject()
    {
        this->m_dwRef = -(LONG_MAX / 2);
        this->FinalRelease();
        g_binaryModule->Unlock();
    }

    STDMETHOD_(ULONG, AddRef)() noexcept override { return this->InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() noexcept override
    {
        const ULONG count = this->InternalRelease();
        if (count == 0) {
            // The module stays loaded while the object's own code runs.
            ModuleLockHelper lock;
            delete this;
        }
        return count;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) noexcept override { return this->QueryMappedInterface(iid, ppv); }

    // A new object with reference count 0, its object lock initialised.
    static HRESULT CreateInstance(CComObject** pp) noexcept
    {
        if (pp == nullptr) return E_POINTER;
        *pp = nullptr;
        CComObject* object = nullptr;
        RETURN_IF_FAILED(kx::GuardedCall([&]() -> HRESULT {
            object = new CComObject();
            return S_OK;
        }));
        HRESULT hr = object->InitialConstruct();
        if (SUCCEEDED(hr)) hr = object->FinalConstruct();
        if (FAILED(hr)) {
            delete object;
            return hr;
        }
        *pp = object;
        return S_OK;
    }
};

// A module-lifetime object (the cached class factory): the cache's own
// reference does not lock the module, every client reference does.
template <class Base>
class CComObjectCached final : public Base
{
public:
    ~CComObjectCached()
    {
        this->m_dwRef = -(LONG_MAX / 2);
        this->FinalRelease();
    }
    STDMETHOD_(ULONG, AddRef)() noexcept override
    {
        const ULONG count = this->InternalAddRef();
        if (count == 2) g_binaryModule->Lock();
        return count;
    }
    STDMETHOD_(ULONG, Release)() noexcept override
    {
        const ULONG count = this->InternalRelease();
        if (count == 0) delete this;
        else if (count == 1) g_binaryModule->Unlock();
        return count;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) noexcept override { return this->QueryMappedInterface(iid, ppv); }
    static HRESULT CreateInstance(CComObjectCached** pp) noexcept
    {
        if (pp == nullptr) return E_POINTER;
        *pp = nullptr;
        auto* object = new (std::nothrow) CComObjectCached();
        if (object == nullptr) return E_OUTOFMEMORY;
        const HRESULT hr = object->InitialConstruct();
        if (FAILED(hr)) {
            delete object;
            return hr;
        }
        *pp = object;
        return S_OK;
    }
};

// The one way to make an object of the module's class T: a new CComObject<T>
// (module lock, object lock, FinalConstruct), then, when arguments are given,
// T's own Initialize(args...) (void or HRESULT; an exception is its failure).
// made owns the object (one reference), or is null and the object gone.
template <class T, class... Args>
HRESULT MakeObject(Microsoft::WRL::ComPtr<T>& made, Args&&... args) noexcept
{
    made.Reset();
    CComObject<T>* object = nullptr;
    RETURN_IF_FAILED(CComObject<T>::CreateInstance(&object));
    Microsoft::WRL::ComPtr<T> holder(object);
    if constexpr (sizeof...(Args) > 0) {
        RETURN_IF_FAILED(kx::GuardedCall([&]() -> HRESULT {
            if constexpr (std::is_void_v<decltype(holder->Initialize(std::forward<Args>(args)...))>) {
                holder->Initialize(std::forward<Args>(args)...);
                return S_OK;
            } else {
                return holder->Initialize(std::forward<Args>(args)...);
            }
        }));
    }
    made = std::move(holder);
    return S_OK;
}

// MakeObject, then asks the object for iid (as a class factory's creation
// does); the object is gone again when the request fails.
template <class T, class... Args>
HRESULT MakeObjectFor(REFIID iid, void** ppv, Args&&... args) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, ppv);
    *ppv = nullptr;
    Microsoft::WRL::ComPtr<T> made;
    RETURN_IF_FAILED(MakeObject(made, std::forward<Args>(args)...));
    return made->QueryInterface(iid, ppv);
}

// The creatable class's static creation entry, as the class factory calls it.
template <class T, const CLSID* pclsid>
class CComCoClass
{
public:
    static HRESULT WINAPI CreateInstance(IUnknown* outer, REFIID iid, void** ppv) noexcept
    {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        return MakeObjectFor<T>(iid, ppv);
    }
};
