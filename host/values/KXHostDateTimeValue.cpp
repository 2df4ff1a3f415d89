#include "KXHostDateTimeValue.h"
#include <cwchar>
#include <wrl/client.h>
#include "HostValueTypes.h"
#include "KXHostScalarValue.h"
#include "KXHostValueType.h"
#include "ValueText.h"
#include "support/HResult.h"

using Microsoft::WRL::ComPtr;

namespace {

bool IsTicksMember(BSTR name) noexcept
{
    return name != nullptr && ::SysStringLen(name) == ARRAYSIZE(kDateTimeTicksMember) - 1 &&
           std::wcscmp(name, kDateTimeTicksMember) == 0;
}

} // namespace

HRESULT CKXHostDateTimeValue::Create(LONGLONG ticks, bool isSet, IKXDateTimeValue** result) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, result);
    *result = nullptr;
    Microsoft::WRL::ComPtr<CKXHostDateTimeValue> object;
    RETURN_IF_FAILED(MakeObject(object));
    object->m_ticks = ticks;
    object->m_isSet = isSet;
    *result = object.Detach();
    return S_OK;
}

STDMETHODIMP CKXHostDateTimeValue::GetValueType(IKXValueType** type) noexcept
{
    return GetHostValueType(ValueTypeDateTime, type);
}

STDMETHODIMP CKXHostDateTimeValue::ToText(BSTR* text) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, text);
    *text = nullptr;
    LONGLONG ticks = 0;
    if (Read(&ticks)) return FormatValueText(ticks, text);
    *text = ::SysAllocString(L"");
    RETURN_IF_NULL_ALLOC(*text);
    return S_OK;
}

STDMETHODIMP CKXHostDateTimeValue::IsSet(VARIANT_BOOL* isSet) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, isSet);
    LONGLONG ticks = 0;
    *isSet = Read(&ticks) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP CKXHostDateTimeValue::Clear() noexcept
{
    kx::SlimLockGuard guard(m_lock);
    m_ticks = 0;
    m_isSet = false;
    return S_OK;
}

STDMETHODIMP CKXHostDateTimeValue::Clone(IKXValue** copy) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, copy);
    *copy = nullptr;
    LONGLONG ticks = 0;
    const bool isSet = Read(&ticks);
    IKXDateTimeValue* clone = nullptr;
    RETURN_IF_FAILED(Create(ticks, isSet, &clone));
    *copy = clone;
    return S_OK;
}

STDMETHODIMP CKXHostDateTimeValue::GetMember(BSTR name, IKXValue** member) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, member);
    *member = nullptr;
    RETURN_HR_IF(E_INVALIDARG, !IsTicksMember(name));
    LONGLONG ticks = 0;
    const bool isSet = Read(&ticks);
    IKXInt64Value* value = nullptr;
    RETURN_IF_FAILED(CKXHostInt64Value::Create(ticks, isSet, &value));
    *member = value;
    return S_OK;
}

STDMETHODIMP CKXHostDateTimeValue::SetMember(BSTR name, IKXValue* member) noexcept
{
    RETURN_HR_IF(E_INVALIDARG, !IsTicksMember(name) || member == nullptr);
    ComPtr<IKXInt64Value> ticksValue;
    RETURN_HR_IF(E_INVALIDARG, FAILED(member->QueryInterface(IID_PPV_ARGS(&ticksValue))));
    LONGLONG ticks = 0;
    RETURN_IF_FAILED(ticksValue->Get(&ticks));
    kx::SlimLockGuard guard(m_lock);
    m_ticks = ticks;
    m_isSet = true;
    return S_OK;
}

bool CKXHostDateTimeValue::Read(LONGLONG* ticks) noexcept
{
    kx::SlimLockGuard guard(m_lock);
    *ticks = m_ticks;
    return m_isSet;
}
