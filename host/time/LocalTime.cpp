#include "LocalTime.h"
#ifdef _WIN32
#include <windows.h>
#else
#include <ctime>
#endif

namespace {

constexpr int64_t SecondsPerDay = 86400;

// Howard Hinnant's days_from_civil and civil_from_days: days since 1970-01-01 of a proleptic
// Gregorian date, and back.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) noexcept
{
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, CivilTime* time) noexcept
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    time->day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    time->month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    time->year = yearOfEra + era * 400 + (time->month <= 2 ? 1 : 0);
}

int64_t FloorDivide(int64_t value, int64_t divisor) noexcept
{
    const int64_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

#ifdef _WIN32
// The zone as the process found it at its first date; the rules of its summer
// time apply to every year, as Windows applies them without per-year tables.
const TIME_ZONE_INFORMATION& ProcessZone() noexcept
{
    static const TIME_ZONE_INFORMATION zone = [] {
        TIME_ZONE_INFORMATION read{};
        if (::GetTimeZoneInformation(&read) == TIME_ZONE_ID_INVALID) read = TIME_ZONE_INFORMATION{};
        return read;
    }();
    return zone;
}

bool ToSystemTime(int64_t ticks, SYSTEMTIME* time) noexcept
{
    FILETIME fileTime;
    fileTime.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) & 0xFFFFFFFFu);
    fileTime.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
    return ticks >= 0 && ::FileTimeToSystemTime(&fileTime, time);
}
#endif

} // namespace

int64_t TicksOfCivil(const CivilTime& time) noexcept
{
    const int64_t days = DaysFromCivil(time.year, time.month, time.day) - DaysFromCivil(1601, 1, 1);
    return (days * SecondsPerDay + time.hour * 3600 + time.minute * 60 + time.second) * kTicksPerSecond;
}

CivilTime CivilOfTicks(int64_t ticks) noexcept
{
    const int64_t seconds = FloorDivide(ticks, kTicksPerSecond);
    const int64_t days = FloorDivide(seconds, SecondsPerDay);
    const int64_t secondOfDay = seconds - days * SecondsPerDay;
    CivilTime time;
    CivilFromDays(days + DaysFromCivil(1601, 1, 1), &time);
    time.hour = secondOfDay / 3600;
    time.minute = secondOfDay / 60 % 60;
    time.second = secondOfDay % 60;
    return time;
}

int64_t DaysInMonth(int64_t year, int64_t month) noexcept
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

CivilTime NextMonth(const CivilTime& time) noexcept
{
    return time.month == 12 ? CivilTime{time.year + 1} : CivilTime{time.year, time.month + 1};
}

#ifdef _WIN32
int64_t LocalOffsetMinutesAt(int64_t utcTicks) noexcept
{
    const TIME_ZONE_INFORMATION& zone = ProcessZone();
    SYSTEMTIME utc;
    SYSTEMTIME local;
    FILETIME localFileTime;
    // Before 1601 the zone's standard offset.
    if (!ToSystemTime(utcTicks, &utc) || !::SystemTimeToTzSpecificLocalTime(&zone, &utc, &local) ||
        !::SystemTimeToFileTime(&local, &localFileTime)) {
        return -(zone.Bias + zone.StandardBias);
    }
    const int64_t localTicks =
        static_cast<int64_t>((static_cast<uint64_t>(localFileTime.dwHighDateTime) << 32) | localFileTime.dwLowDateTime);
    // Both to the millisecond, which is all SYSTEMTIME keeps.
    return (localTicks - FloorDivide(utcTicks, 10000) * 10000) / kTicksPerMinute;
}
#else
int64_t LocalOffsetMinutesAt(int64_t utcTicks) noexcept
{
    constexpr int64_t UnixEpochSeconds = 11644473600;
    const std::time_t moment = static_cast<std::time_t>(FloorDivide(utcTicks, kTicksPerSecond) - UnixEpochSeconds);
    std::tm local{};
    if (::localtime_r(&moment, &local) == nullptr) return 0;
    return local.tm_gmtoff / 60;
}
#endif

#ifdef _WIN32
int64_t CurrentUtcTicks() noexcept
{
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    return static_cast<int64_t>((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}
#else
int64_t CurrentUtcTicks() noexcept
{
    constexpr int64_t UnixEpochSeconds = 11644473600;
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    return (static_cast<int64_t>(now.tv_sec) + UnixEpochSeconds) * kTicksPerSecond + now.tv_nsec / 100;
}
#endif

int64_t LocalToUtcTicks(int64_t localTicks) noexcept
{
    // The offset near the moment, then the offset at the moment it gives.
    const int64_t around = LocalOffsetMinutesAt(localTicks - LocalOffsetMinutesAt(localTicks) * kTicksPerMinute);
    const int64_t utc = localTicks - around * kTicksPerMinute;
    const int64_t at = LocalOffsetMinutesAt(utc);
    return at == around ? utc : localTicks - at * kTicksPerMinute;
}

int64_t UtcToLocalTicks(int64_t utcTicks) noexcept
{
    return utcTicks + LocalOffsetMinutesAt(utcTicks) * kTicksPerMinute;
}
