// The literals of numeric properties, read into the whole numbers the
// properties hold. Each reader takes the whole text or fails: "12abc" is no number.
#pragma once
#include <cstdint>
#include "text/CodeUnit.h"

// Decimal digits only (no sign), at most max.
bool ReadWholeNumber(const KXString& text, int64_t max, int64_t* value) noexcept;

// A decimal number with an optional sign and fraction: 48.8584, -122.4, +7; no exponent. The text is then
// the literal as it stands, which the plug-in reads with a full stop in any locale.
bool ReadSignedDecimal(const KXString& text) noexcept;

// The milliseconds a duration names, at the precision it is written in: from first up to, not including,
// end. 90 (seconds), 90s, 1m30s, 2:00 (m:ss) and 1:02:03 (h:mm:ss) name a second, 1.5 and 2:00.5 a tenth of
// one, 500ms a millisecond, 2m a minute, 1h an hour, 1.5m six seconds; nothing is finer than a millisecond.
// The units may also be written as words: hr, hour, min, minutes, sec, seconds, msec, milliseconds.
struct MillisecondSpan
{
    int64_t first = 0;
    int64_t end = 0;
};
bool ReadDuration(const KXString& text, MillisecondSpan* span) noexcept;

// Bytes of 500, 500B, 500k or 500kB (1000), 10MB, 2G, 1T, 4KiB (1024), 1.5GiB; units in any letter case.
bool ReadSize(const KXString& text, int64_t* bytes) noexcept;

// The ticks (100 ns since 1601-01-01 UTC) of the period a date of the local zone names: from its first
// tick up to, not including, end. 1975 is the whole year, 1975-11 the month, 1975-11-21 the day, 1975-11-21T10:20 the
// minute and 1975-11-21T10:20:30 the second (a space may stand for the T).
struct TickPeriod
{
    int64_t first = 0;
    int64_t end = 0;
};
bool ReadDatePeriod(const KXString& text, TickPeriod* period) noexcept;

// A date relative to now: "today" and "yesterday" are those local days; an amount of a unit
// ("2weeks", "3d", "1month", "12h", "30min") is the moment that long before now (a month is 30 days, a
// year 365), a period of one tick. In period.
enum class RelativeDate
{
    None,   // not a relative date
    Day,    // today, yesterday
    Moment, // 2weeks, 3d: one moment, which "=" would almost never find
};
RelativeDate ReadRelativeDate(const KXString& text, int64_t nowUtcTicks, TickPeriod* period) noexcept;
