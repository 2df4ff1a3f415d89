// Dates as tags write them ("2004", "2004-05", "2004-05-12", "2004-05-12T10",
// "2004-05-12T10:20", "2004-05-12T10:20:30", a space for the T), as the
// period they name: a tag that says 2004 names the whole year. A date without
// a zone is a date of the local zone; "Z", "+02:00" or "-0500" after the time
// give the zone of their own.
#pragma once
#include <windows.h>

struct TagDatePeriod
{
    LONGLONG first = 0; // FILETIME ticks of the period's first and last 100 ns
    LONGLONG last = 0;
};

// False for a text that starts with no valid date from 1601 on; text after
// the last field that reads is ignored.
bool ParseTagDate(const wchar_t* text, TagDatePeriod* period) noexcept;
