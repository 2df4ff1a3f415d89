// The host's Long, Boolean, Int64 and Double values: one stored number behind
// IKXValue and the typed interface of its own type only.
#pragma once
#include <windows.h>
#include "KXValues.h"
#include "HostValueTypes.h"
#include "KXHostValueType.h"
#include "ValueText.h"
#include "support/HResult.h"
#include "support/SlimLock.h"
#include "support/com/ComObject.h"

template <class Traits>
class CKXHostScalarValue : public CComObjectRootEx<CComMultiThreadModelNoCS>, public Traits::Interface
{
public:
    using Interface = typename Traits::Interface;
    using Stored = typename Traits::Stored;

    BEGIN_COM_MAP(CKXHostScalarValue)
        COM_INTERFACE_ENTRY_IID(IID_IKXValue, Interface)
        COM_INTERFACE_ENTRY(Interface)
    END_COM_MAP()

    virtual ~CKXHostScalarValue() = default;

    // A new value holding value; its reference count is one.
    static HRESULT Create(Stored value, bool isSet, Interface** result) noexcept
    {
        RETURN_HR_IF_NULL(E_POINTER, result);
        *result = nullptr;
        Microsoft::WRL::ComPtr<CKXHostScalarValue> object;
        RETURN_IF_FAILED(MakeObject(object));
        object->m_value = value;
        object->m_isSet = isSet;
        *result = object.Detach();
        return S_OK;
    }

    STDMETHOD(GetValueType)(IKXValueType** type) noexcept override { return GetHostValueType(Traits::Code, type); }
    STDMETHOD(ToText)(BSTR* text) noexcept override
    {
        RETURN_HR_IF_NULL(E_POINTER, text);
        *text = nullptr;
        Stored value{};
        if (!Read(&value)) return EmptyText(text);
        return Traits::Format(value, text);
    }
    STDMETHOD(IsSet)(VARIANT_BOOL* isSet) noexcept override
    {
        RETURN_HR_IF_NULL(E_POINTER, isSet);
        Stored value{};
        *isSet = Read(&value) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHOD(Clear)() noexcept override
    {
        kx::SlimLockGuard guard(m_lock);
        m_value = Stored{};
        m_isSet = false;
        return S_OK;
    }
    STDMETHOD(Clone)(IKXValue** copy) noexcept override
    {
        RETURN_HR_IF_NULL(E_POINTER, copy);
        *copy = nullptr;
        Stored value{};
        const bool isSet = Read(&value);
        Interface* clone = nullptr;
        RETURN_IF_FAILED(Create(value, isSet, &clone));
        *copy = clone;
        return S_OK;
    }
    STDMETHOD(Get)(Stored* value) noexcept override
    {
        RETURN_HR_IF_NULL(E_POINTER, value);
        Read(value);
        return S_OK;
    }
    STDMETHOD(Set)(Stored value) noexcept override
    {
        kx::SlimLockGuard guard(m_lock);
        m_value = Traits::Normalize(value);
        m_isSet = true;
        return S_OK;
    }

private:
    // A 64-bit number is not read in one step on a 32-bit machine: every access takes the object lock.
    bool Read(Stored* value) noexcept
    {
        kx::SlimLockGuard guard(m_lock);
        *value = m_value;
        return m_isSet;
    }
    static HRESULT EmptyText(BSTR* text) noexcept
    {
        *text = ::SysAllocString(L"");
        RETURN_IF_NULL_ALLOC(*text);
        return S_OK;
    }

    kx::SlimLock m_lock;
    Stored m_value{};
    bool m_isSet = false;
};

template <class I, class T, long TypeCode>
struct HostNumberTraits
{
    using Interface = I;
    using Stored = T;
    static constexpr long Code = TypeCode;
    static T Normalize(T value) noexcept { return value; }
    static HRESULT Format(T value, BSTR* text) noexcept { return FormatValueText(value, text); }
};

struct HostBooleanTraits
{
    using Interface = IKXBooleanValue;
    using Stored = VARIANT_BOOL;
    static constexpr long Code = ValueTypeBoolean;
    static VARIANT_BOOL Normalize(VARIANT_BOOL value) noexcept { return value ? VARIANT_TRUE : VARIANT_FALSE; }
    static HRESULT Format(VARIANT_BOOL value, BSTR* text) noexcept { return FormatBooleanText(value, text); }
};

using CKXHostLongValue = CKXHostScalarValue<HostNumberTraits<IKXLongValue, long, ValueTypeLong>>;
using CKXHostInt64Value = CKXHostScalarValue<HostNumberTraits<IKXInt64Value, LONGLONG, ValueTypeInt64>>;
using CKXHostDoubleValue = CKXHostScalarValue<HostNumberTraits<IKXDoubleValue, double, ValueTypeDouble>>;
using CKXHostBooleanValue = CKXHostScalarValue<HostBooleanTraits>;
