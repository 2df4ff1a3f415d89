// The calendar and the local time zone of the process (TZ, also under Wine),
// in FILETIME ticks: 100 ns since 1601-01-01 00:00 UTC. Date literals, tag
// dates and displayed dates all go through here, so that a day written in a
// query and the same day read from a tag or shown are one period.
#pragma once
#include <cstdint>

inline constexpr int64_t kTicksPerSecond = 10000000;
inline constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
inline constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;

// A proleptic Gregorian date and time of day; no field is checked here.
struct CivilTime
{
    int64_t year = 1601;
    int64_t month = 1;
    int64_t day = 1;
    int64_t hour = 0;
    int64_t minute = 0;
    int64_t second = 0;
};

// The ticks of a civil time read as UTC (as a local time, before LocalToUtcTicks).
int64_t TicksOfCivil(const CivilTime& time) noexcept;
// The civil time of ticks, to the whole second.
CivilTime CivilOfTicks(int64_t ticks) noexcept;

int64_t DaysInMonth(int64_t year, int64_t month) noexcept;
// The first day of the month after time's.
CivilTime NextMonth(const CivilTime& time) noexcept;

// Minutes east of UTC that the local clock was at the moment utcTicks.
int64_t LocalOffsetMinutesAt(int64_t utcTicks) noexcept;
// The moment at which the local clock showed localTicks. A time the clock
// skipped or showed twice (where summer time begins or ends) takes one of
// the two offsets around it.
int64_t LocalToUtcTicks(int64_t localTicks) noexcept;
// What the local clock showed at the moment utcTicks.
int64_t UtcToLocalTicks(int64_t utcTicks) noexcept;

// The present moment, for the dates a query names relative to it (today, 2weeks).
int64_t CurrentUtcTicks() noexcept;
