// Dates as tags write them ("2004", "2004-05", "2004-05-12", "2004-05-12T10:20",
// "2004-05-12 10:20:30"), as ticks of 100 ns since 1601-01-01 (FILETIME);
// a tag date has no time zone and is taken as UTC.
#pragma once
#include <windows.h>

// False for a text that starts with no valid date; text after the last
// recognised field (a zone, a remark) is ignored.
bool ParseTagDateTicks(const wchar_t* text, LONGLONG* ticks) noexcept;
