// Equality of wide texts ignoring the case of ASCII letters only, as _wcsicmp
// compares in the "C" locale whatever locale the process has set.
#pragma once

inline wchar_t LowerAsciiLetter(wchar_t c) noexcept
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Neither text may be null.
inline bool EqualsIgnoringAsciiCase(const wchar_t* a, const wchar_t* b) noexcept
{
    for (; LowerAsciiLetter(*a) == LowerAsciiLetter(*b); ++a, ++b) {
        if (*a == L'\0') return true;
    }
    return false;
}
