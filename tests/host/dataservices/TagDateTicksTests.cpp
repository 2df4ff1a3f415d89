/*
 * Checks ParseTagDateTicks, which gives one tick count for the start of the date a text names, in
 * units of 100 ns from 1601, and false for null or a text without a valid date at its start. A
 * time with no zone counts as UTC: 10:20:30 gives the same ticks with and without the Z.
 */
#include <gtest/gtest.h>
#include "host/dataservices/TagDateTicks.h"

TEST(TagDateTicks, ReadsTheDateFormsThatTagsWrite)
{
    const struct
    {
        const wchar_t* text;
        bool valid;
        LONGLONG ticks;
    } cases[] = {
        {L"2003", true, 126858528000000000LL},
        {L" 2003 (remaster)", true, 126858528000000000LL},
        {L"2004-05-12T10:20:30", true, 127288308300000000LL},
        {L"2004-05-12 10:20:30Z", true, 127288308300000000LL},
        {L"2004-02-29", true, 127224864000000000LL},
        {L"1998-07", true, 125437248000000000LL},
        {L"2003-02-29", false, 0},
        {L"2004-13-01", false, 0},
        {L"2004-05-12T24:00", false, 0},
        {L"20041", false, 0},
        {L"0000", false, 0},
        {L"May 2004", false, 0},
        {L"", false, 0},
    };
    for (const auto& c : cases) {
        LONGLONG ticks = 0;
        EXPECT_EQ(c.valid, ParseTagDateTicks(c.text, &ticks)) << std::string(c.text, c.text + wcslen(c.text));
        // After a refusal the ticks are left unchecked, so the zeros in the table state nothing.
        if (c.valid) {
            EXPECT_EQ(c.ticks, ticks) << std::string(c.text, c.text + wcslen(c.text));
        }
    }
    LONGLONG ticks = 0;
    EXPECT_FALSE(ParseTagDateTicks(nullptr, &ticks));
}
