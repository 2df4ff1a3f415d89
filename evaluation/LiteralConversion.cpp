#include "LiteralConversion.h"
#include <locale.h>
#include <stdlib.h>
#include "AsciiCase.h"
#include "ValueMakers.h"
#include "KXValues.h"
#include "support/HResult.h"

namespace {

// The runtime's wcstod follows the locale the host process set; a literal
// always uses a full stop. msvcrt.dll exports _wcstod_l, its import library
// does not, so it is looked up once.
class LocaleDoubleParser
{
public:
    LocaleDoubleParser() noexcept : m_locale(_create_locale(LC_ALL, "C"))
    {
        const HMODULE runtime = ::GetModuleHandleW(L"msvcrt.dll");
        if (runtime != nullptr && m_locale != nullptr) {
            m_parse = reinterpret_cast<ParseFunction>(reinterpret_cast<void*>(::GetProcAddress(runtime, "_wcstod_l")));
        }
    }
    ~LocaleDoubleParser()
    {
        if (m_locale != nullptr) _free_locale(m_locale);
    }
    LocaleDoubleParser(const LocaleDoubleParser&) = delete;
    LocaleDoubleParser& operator=(const LocaleDoubleParser&) = delete;

    double Parse(const wchar_t* text) const noexcept
    {
        return m_parse != nullptr ? m_parse(text, nullptr, m_locale) : ::wcstod(text, nullptr);
    }

private:
    using ParseFunction = double(__cdecl*)(const wchar_t*, wchar_t**, _locale_t);
    _locale_t m_locale = nullptr;
    ParseFunction m_parse = nullptr;
};

double ParseDouble(const wchar_t* text) noexcept
{
    static const LocaleDoubleParser parser;
    return parser.Parse(text);
}

} // namespace

bool ParseBooleanLiteral(const wchar_t* text) noexcept
{
    if (text == nullptr) return false;
    if (EqualsIgnoringAsciiCase(text, L"true") || ::wcscmp(text, L"1") == 0) return true;
    if (EqualsIgnoringAsciiCase(text, L"false") || ::wcscmp(text, L"0") == 0) return false;
    return *text != L'\0';
}

namespace {

// stringValue makes the String value of text.
template <class Text, class StringMaker>
HRESULT Convert(Text text, long typeCode, IKXValueFactory* factory, IKXValue** value, StringMaker stringValue) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, value);
    *value = nullptr;
    RETURN_HR_IF_NULL(E_INVALIDARG, text);
    KXValueReference converted;
    switch (typeCode) {
    case ValueTypeString: converted = stringValue(factory, text); break;
    case ValueTypeLong: converted = MakeLongValue(factory, ::wcstol(text, nullptr, 10)); break;
    case ValueTypeBoolean: converted = MakeBooleanValue(factory, ParseBooleanLiteral(text)); break;
    case ValueTypeInt64: converted = MakeInt64Value(factory, ::_wcstoi64(text, nullptr, 10)); break;
    case ValueTypeDouble: converted = MakeDoubleValue(factory, ParseDouble(text)); break;
    default: break;
    }
    *value = converted.Detach();
    return S_OK;
}

} // namespace

HRESULT ConvertLiteral(const wchar_t* text, long typeCode, IKXValueFactory* factory, IKXValue** value) noexcept
{
    return Convert(text, typeCode, factory, value, MakeStringValue);
}

HRESULT ConvertBstrLiteral(BSTR text, long typeCode, IKXValueFactory* factory, IKXValue** value) noexcept
{
    return Convert(text, typeCode, factory, value, MakeStringValueOfBstr);
}
