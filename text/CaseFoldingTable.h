// The case folding rows compiled into the module, in the order of the Unicode
// data file they come from (CaseFoldingTable.cpp is generated).
#pragma once
#include <cstdint>

struct CaseFoldingEntry
{
    int32_t codePoint;
    int32_t first;
    int32_t second; // 0 when the folding is a single code point
    char status;    // 'C' common, 'F' full, 'S' simple, 'T' Turkic
};

constexpr int32_t kCaseFoldingEntryCount = 871;
extern const CaseFoldingEntry g_caseFoldingTable[kCaseFoldingEntryCount];
