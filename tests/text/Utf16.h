// Test text written as UTF-16 code units, the same in both builds.
#pragma once
#include <initializer_list>
#include <string>
#include "text/CodeUnit.h"

inline KXString Units(std::initializer_list<char16_t> units)
{
    return KXString(units.begin(), units.end());
}

inline KXString Units(const std::u16string& units)
{
    return KXString(units.begin(), units.end());
}

// Failure messages show the code units, not whatever the console makes of them.
inline std::string Hex(const KXString& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (KXCHAR unit : text) {
        if (!hex.empty()) hex += ' ';
        for (int shift = 12; shift >= 0; shift -= 4) hex += digits[(unit >> shift) & 0xF];
    }
    return hex;
}
