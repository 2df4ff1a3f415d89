#include "ValueReference.h"
#include "support/InlineBstr.h"
#include "support/HResult.h"
#include "support/UniqueResource.h"

using Microsoft::WRL::ComPtr;

namespace {

// Get of the typed interface Typed, or fallback.
template <class Typed, class T>
T ReadTyped(IKXValue* value, T fallback) noexcept
{
    ComPtr<Typed> typed;
    if (value == nullptr || FAILED(value->QueryInterface(IID_PPV_ARGS(&typed)))) return fallback;
    T read = fallback;
    return SUCCEEDED(typed->Get(&read)) ? read : fallback;
}

} // namespace

HRESULT KXValueReference::GetTypeCode(long* code) const noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, code);
    *code = -1;
    RETURN_HR_IF_NULL(E_POINTER, m_value);
    ComPtr<IKXValueType> type;
    RETURN_IF_FAILED(m_value->GetValueType(&type));
    RETURN_HR_IF_NULL(E_POINTER, type);
    const HRESULT hr = type->GetTypeCode(code);
    if (FAILED(hr)) *code = -1;
    return hr;
}

bool KXValueReference::ReadBoolean() const noexcept
{
    return ReadTyped<IKXBooleanValue>(m_value.Get(), VARIANT_BOOL{VARIANT_FALSE}) != VARIANT_FALSE;
}

long KXValueReference::ReadLong() const noexcept
{
    return ReadTyped<IKXLongValue>(m_value.Get(), 0L);
}

LONGLONG KXValueReference::ReadInt64() const noexcept
{
    return ReadTyped<IKXInt64Value>(m_value.Get(), LONGLONG{0});
}

double KXValueReference::ReadDouble() const noexcept
{
    return ReadTyped<IKXDoubleValue>(m_value.Get(), 0.0);
}

std::wstring KXValueReference::ReadString() const
{
    const kx::UniqueBstr text = ReadStringBstr();
    return text ? std::wstring(text.Get()) : std::wstring();
}

kx::UniqueBstr KXValueReference::ReadStringBstr() const noexcept
{
    return kx::UniqueBstr(ReadTyped<IKXStringValue>(m_value.Get(), BSTR{nullptr}));
}

bool KXValueReference::ReadDateTimeTicks(LONGLONG* ticks) const noexcept
{
    *ticks = 0;
    ComPtr<IKXDateTimeValue> dateTime;
    if (m_value == nullptr || FAILED(m_value.As(&dateTime))) return false;
    static constexpr kx::InlineBstr<8> kTicks(kDateTimeTicksMember);
    KXValueReference member;
    if (FAILED(dateTime->GetMember(kTicks.Get(), member.Receive()))) return false;
    *ticks = member.ReadInt64();
    return true;
}
