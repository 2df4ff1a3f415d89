#include "ValueText.h"
#include <cstdio>
#include <cwchar>
#include "support/HResult.h"

namespace {

HRESULT CopyText(const wchar_t* source, BSTR* text) noexcept
{
    *text = ::SysAllocString(source);
    RETURN_IF_NULL_ALLOC(*text);
    return S_OK;
}

} // namespace

HRESULT FormatValueText(long value, BSTR* text) noexcept
{
    return FormatValueText(static_cast<LONGLONG>(value), text);
}

HRESULT FormatValueText(LONGLONG value, BSTR* text) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, text);
    wchar_t buffer[32] = {};
    std::swprintf(buffer, ARRAYSIZE(buffer), L"%lld", value);
    return CopyText(buffer, text);
}

HRESULT FormatValueText(double value, BSTR* text) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, text);
    wchar_t buffer[40] = {};
    for (int precision = 15; precision <= 17; ++precision) {
        std::swprintf(buffer, ARRAYSIZE(buffer), L"%.*g", precision, value);
        if (std::wcstod(buffer, nullptr) == value) break;
    }
    return CopyText(buffer, text);
}

HRESULT FormatBooleanText(VARIANT_BOOL value, BSTR* text) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, text);
    return CopyText(value != VARIANT_FALSE ? L"true" : L"false", text);
}
