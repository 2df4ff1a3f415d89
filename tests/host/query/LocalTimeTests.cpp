// Run by the CTest entry query_local_time_tests with TZ=CET-1CEST,M3.5.0,M10.5.0/3 (CMakeLists.txt):
// one hour east of UTC, two in summer, from the last Sunday of March 02:00 to the last Sunday of October
// 03:00 local time.
#include <gtest/gtest.h>
#include "QueryTreeText.h"
#include "host/time/LocalTime.h"
#include "host/query/QueryLiterals.h"

namespace {

constexpr int64_t kHour = 60 * kTicksPerMinute;

int64_t Utc(int64_t year, int64_t month, int64_t day, int64_t hour = 0, int64_t minute = 0)
{
    return TicksOfCivil(CivilTime{year, month, day, hour, minute});
}

} // namespace

TEST(LocalTime, OffsetsFollowSummerTime)
{
    EXPECT_EQ(60, LocalOffsetMinutesAt(Utc(2024, 1, 15)));
    EXPECT_EQ(120, LocalOffsetMinutesAt(Utc(2024, 7, 15)));
    EXPECT_EQ(Utc(2024, 7, 15, 12), UtcToLocalTicks(Utc(2024, 7, 15, 10)));
    EXPECT_EQ(Utc(2024, 7, 15, 10), LocalToUtcTicks(Utc(2024, 7, 15, 12)));
    EXPECT_EQ(Utc(2024, 1, 15, 11), LocalToUtcTicks(Utc(2024, 1, 15, 12)));
}

TEST(LocalTime, DateLiteralsNameLocalDaysOfEveryLength)
{
    const struct
    {
        const KXCHAR* literal;
        int64_t first;
        int64_t end;
    } cases[] = {
        {KX_TEXT("2024-07-14"), Utc(2024, 7, 13, 22), Utc(2024, 7, 14, 22)},
        {KX_TEXT("2024-01"), Utc(2023, 12, 31, 23), Utc(2024, 1, 31, 23)},
        // The day summer time begins has 23 hours, the day it ends 25.
        {KX_TEXT("2024-03-31"), Utc(2024, 3, 30, 23), Utc(2024, 3, 31, 22)},
        {KX_TEXT("2024-10-27"), Utc(2024, 10, 26, 22), Utc(2024, 10, 27, 23)},
        {KX_TEXT("2024"), Utc(2023, 12, 31, 23), Utc(2024, 12, 31, 23)},
        // A time with its offset, as long and json show a moment, names that moment in any zone.
        {KX_TEXT("2024-07-14T10:20+09:00"), Utc(2024, 7, 14, 1, 20), Utc(2024, 7, 14, 1, 21)},
        {KX_TEXT("2024-07-14T10:20:00-0500"), Utc(2024, 7, 14, 15, 20), Utc(2024, 7, 14, 15, 20) + kTicksPerSecond},
        {KX_TEXT("2024-01-15 10:20Z"), Utc(2024, 1, 15, 10, 20), Utc(2024, 1, 15, 10, 21)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToAscii(c.literal));
        TickPeriod period;
        ASSERT_TRUE(ReadDatePeriod(c.literal, &period));
        EXPECT_EQ(c.first, period.first);
        EXPECT_EQ(c.end, period.end);
    }
    // An offset goes with a time of day only, in whole minutes.
    for (const KXCHAR* wrong : {KX_TEXT("2024-07-14+09:00"), KX_TEXT("2024-07-14T10:20+9"),
                                KX_TEXT("2024-07-14T10:20+24:00"), KX_TEXT("2024-07-14T10:20Z+01:00")}) {
        TickPeriod period;
        EXPECT_FALSE(ReadDatePeriod(wrong, &period)) << ToAscii(wrong);
    }
}

TEST(LocalTime, TimesTheClockSkippedOrShowedTwiceTakeAnOffsetAroundThem)
{
    // 02:30 on 2024-03-31 was never shown; 02:30 on 2024-10-27 was shown twice.
    const int64_t skipped = LocalToUtcTicks(Utc(2024, 3, 31, 2, 30));
    EXPECT_TRUE(skipped == Utc(2024, 3, 31, 0, 30) || skipped == Utc(2024, 3, 31, 1, 30));
    const int64_t twice = LocalToUtcTicks(Utc(2024, 10, 27, 2, 30));
    EXPECT_TRUE(twice == Utc(2024, 10, 27, 0, 30) || twice == Utc(2024, 10, 27, 1, 30));
    EXPECT_EQ(kHour, UtcToLocalTicks(Utc(2024, 10, 27, 1, 30)) - Utc(2024, 10, 27, 1, 30));
}
