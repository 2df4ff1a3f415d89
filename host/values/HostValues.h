// Host values made directly, for the host's own C++ code (metadata readers and
// the like); each gives a set value with a reference count of one.
#pragma once
#include <windows.h>
#include "KXValues.h"

// A new, unset value of a type code of the host's table; E_INVALIDARG for any other code.
HRESULT CreateHostValue(long typeCode, IKXValue** value) noexcept;

// text is copied; a null text makes a set value holding no string.
HRESULT MakeHostStringValue(const wchar_t* text, IKXValue** value) noexcept;
HRESULT MakeHostLongValue(long number, IKXValue** value) noexcept;
HRESULT MakeHostInt64Value(LONGLONG number, IKXValue** value) noexcept;
HRESULT MakeHostBooleanValue(bool flag, IKXValue** value) noexcept;
HRESULT MakeHostDoubleValue(double number, IKXValue** value) noexcept;
HRESULT MakeHostDateTimeValue(LONGLONG ticks, IKXValue** value) noexcept;
