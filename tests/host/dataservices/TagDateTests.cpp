/*
 * Checks how the text of a date tag becomes a period of ticks, from the first tick the text covers
 * to the last. One test runs a table of readable texts and compares both ends of the parsed
 * period, and the other runs texts that must be refused. Expected values without a zone of their
 * own are built in Tokyo time, so the first test needs the process to run in that zone.
 */
#include <gtest/gtest.h>
#include "MediaTestSupport.h"
#include "host/dataservices/TagDate.h"
#include "host/time/LocalTime.h"

using mediatest::TokyoTicks;

namespace {

// No zone offset is added, so a row with a zone of its own works its offset out by hand: 10:20 at
// +02:00 is written as 8:20.
LONGLONG Utc(int64_t year, int64_t month = 1, int64_t day = 1, int64_t hour = 0, int64_t minute = 0, int64_t second = 0)
{
    return TicksOfCivil(CivilTime{year, month, day, hour, minute, second});
}

} // namespace

TEST(TagDate, ReadsThePeriodThatTheDateNames)
{
    // Stops the test before the table when local time is not nine hours ahead of UTC, since each
    // Tokyo row would then differ by the same offset.
    ASSERT_EQ(9 * 60, LocalOffsetMinutesAt(Utc(2004))) << "the test expects TZ=JST-9";
    const struct
    {
        const wchar_t* text;
        LONGLONG first;
        LONGLONG end; // the tick after the last
    } cases[] = {
        {L"2003", TokyoTicks(2003), TokyoTicks(2004)},
        {L" 2003 (remaster)", TokyoTicks(2003), TokyoTicks(2004)},
        {L"1998-07", TokyoTicks(1998, 7), TokyoTicks(1998, 8)},
        {L"1998-12", TokyoTicks(1998, 12), TokyoTicks(1999)},
        {L"2004-02-29", TokyoTicks(2004, 2, 29), TokyoTicks(2004, 3, 1)},
        {L"2004-05-12T10", TokyoTicks(2004, 5, 12, 10), TokyoTicks(2004, 5, 12, 11)},
        {L"2004-05-12T10:20", TokyoTicks(2004, 5, 12, 10, 20), TokyoTicks(2004, 5, 12, 10, 21)},
        {L"2004-05-12T10:20:30", TokyoTicks(2004, 5, 12, 10, 20, 30), TokyoTicks(2004, 5, 12, 10, 20, 31)},
        // What follows a field that reads is no part of the date.
        {L"2004-05-12 1st pressing", TokyoTicks(2004, 5, 12), TokyoTicks(2004, 5, 13)},
        {L"2004-05-12T10:2", TokyoTicks(2004, 5, 12, 10), TokyoTicks(2004, 5, 12, 11)},
        // A zone of its own, after a time only.
        {L"2004-05-12 10:20:30Z", Utc(2004, 5, 12, 10, 20, 30), Utc(2004, 5, 12, 10, 20, 31)},
        {L"2004-05-12T10:20+02:00", Utc(2004, 5, 12, 8, 20), Utc(2004, 5, 12, 8, 21)},
        {L"2004-05-12T10-0530", Utc(2004, 5, 12, 15, 30), Utc(2004, 5, 12, 16, 30)},
        {L"2004-05-12Z", TokyoTicks(2004, 5, 12), TokyoTicks(2004, 5, 13)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + wcslen(c.text)));
        TagDatePeriod period;
        ASSERT_TRUE(ParseTagDate(c.text, &period));
        EXPECT_EQ(c.first, period.first);
        // The period is inclusive: for "2003" the last tick is the one just before 2004 begins in
        // Tokyo.
        EXPECT_EQ(c.end - 1, period.last);
    }
}

TEST(TagDate, RefusesTextsThatStartWithNoDate)
{
    // A surplus digit refuses the whole text: "10:20:500" is not cut back to the minute, although
    // a lone minute digit, as in "T10:2", merely leaves the hour.
    for (const wchar_t* text :
         {L"2003-02-29", L"2004-13-01", L"2004-00", L"2004-05-12T24:00", L"20041", L"0000", L"1600", L"May 2004", L"",
          L"2012-07-14 10:20:500", L"2012-07-140", L"2012-007", L"2004-05-12 1030"}) {
        TagDatePeriod period;
        EXPECT_FALSE(ParseTagDate(text, &period)) << std::string(text, text + wcslen(text));
    }
    TagDatePeriod period;
    EXPECT_FALSE(ParseTagDate(nullptr, &period));
}
