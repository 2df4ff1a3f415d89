#include "ValueMakers.h"
#include <wrl/client.h>
#include "KXValues.h"
#include "support/InlineBstr.h"
#include "support/UniqueResource.h"

using Microsoft::WRL::ComPtr;

namespace {

// The type names as the factory is given them, made once.
using TypeNameBstr = kx::InlineBstr<32>;
constexpr TypeNameBstr kTypeNames[] = {
    TypeNameBstr(kValueTypeNames[ValueTypeString]),   TypeNameBstr(kValueTypeNames[ValueTypeLong]),
    TypeNameBstr(kValueTypeNames[ValueTypeBoolean]),  TypeNameBstr(kValueTypeNames[ValueTypeInt64]),
    TypeNameBstr(kValueTypeNames[ValueTypeLongPair]), TypeNameBstr(kValueTypeNames[ValueTypeDouble]),
};

template <class Typed, class T>
KXValueReference MakeTypedValue(IKXValueFactory* factory, ValueTypeCode code, T value) noexcept
{
    if (factory == nullptr) return {};
    KXValueReference made;
    if (FAILED(factory->CreateValue(kTypeNames[code].Get(), made.Receive()))) return {};
    ComPtr<Typed> typed;
    if (!made || FAILED(made.Get()->QueryInterface(IID_PPV_ARGS(&typed)))) return {};
    if (FAILED(typed->Set(value))) return {};
    return made;
}

} // namespace

KXValueReference MakeStringValue(IKXValueFactory* factory, const wchar_t* text) noexcept
{
    kx::UniqueBstr copy(text != nullptr ? ::SysAllocString(text) : nullptr);
    // A text that cannot be copied must not pass for a missing string.
    if (text != nullptr && !copy) return {};
    return MakeTypedValue<IKXStringValue>(factory, ValueTypeString, copy.Get());
}

KXValueReference MakeStringValueOfBstr(IKXValueFactory* factory, BSTR text) noexcept
{
    return MakeTypedValue<IKXStringValue>(factory, ValueTypeString, text);
}

KXValueReference MakeLongValue(IKXValueFactory* factory, long value) noexcept
{
    return MakeTypedValue<IKXLongValue>(factory, ValueTypeLong, value);
}

KXValueReference MakeBooleanValue(IKXValueFactory* factory, bool value) noexcept
{
    return MakeTypedValue<IKXBooleanValue>(factory, ValueTypeBoolean,
                                           VARIANT_BOOL{value ? VARIANT_TRUE : VARIANT_FALSE});
}

KXValueReference MakeInt64Value(IKXValueFactory* factory, LONGLONG value) noexcept
{
    return MakeTypedValue<IKXInt64Value>(factory, ValueTypeInt64, value);
}

KXValueReference MakeDoubleValue(IKXValueFactory* factory, double value) noexcept
{
    return MakeTypedValue<IKXDoubleValue>(factory, ValueTypeDouble, value);
}
