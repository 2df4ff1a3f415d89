// The text forms of the host's scalar values, as ToText hands them out.
#pragma once
#include <windows.h>
#include <oleauto.h>

HRESULT FormatValueText(long value, BSTR* text) noexcept;
HRESULT FormatValueText(LONGLONG value, BSTR* text) noexcept;
// The shortest form that reads back as the same double.
HRESULT FormatValueText(double value, BSTR* text) noexcept;
// "true" or "false".
HRESULT FormatBooleanText(VARIANT_BOOL value, BSTR* text) noexcept;
