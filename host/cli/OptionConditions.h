// The query conditions that fd's and rg's options stand for, as query text:
// --size +10M is size >= 10000000, --changed-within 2weeks is modified at or
// after the moment two weeks before now.
#pragma once
#include <cstdint>
#include <string>

// fd's size: +N at least, -N at most, N exactly; N a number with an optional
// unit b, k, m, g, t (1000s) or ki, mi, gi, ti (1024s), any letter case, an
// optional trailing b (10M, 10MB, 1.5GiB). False with the reason when malformed.
bool SizeCondition(const std::wstring& text, std::wstring* condition, std::wstring* error);

// A span back from now (2weeks, 3d, 10h, 30min, 90s, 1y) as the moment it
// begins, in ticks; or a date as a query writes it (2024-06-01), which the
// condition takes as it stands. comparison: ">=" (--changed-within) or "<"
// (--changed-before).
bool ChangedCondition(const std::wstring& text, const wchar_t* comparison, int64_t nowTicks, std::wstring* condition,
                      std::wstring* error);
