// UTF-16 code units: WCHAR on Windows, char16_t natively (wchar_t is 32 bits
// there), so that both builds fold the same text.
#pragma once
#include <string>

#ifdef _WIN32
typedef wchar_t KXCHAR;
#else
typedef char16_t KXCHAR;
#endif

typedef std::basic_string<KXCHAR> KXString;
