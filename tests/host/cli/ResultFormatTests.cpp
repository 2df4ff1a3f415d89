#include <gtest/gtest.h>
#include "ResultFormat.h"
#include "ResultValues.h"
#include "UnixPaths.h"
#include "host/time/LocalTime.h"

namespace {

ResultFields Sample()
{
    ResultFields fields;
    fields.name = "a\"b.mp3";
    fields.path = "/m/a\"b.mp3";
    fields.values = {{"title", std::string("Night \xC3\xA9t\xC3\xA9"), std::nullopt, std::nullopt},
                     {"year", std::string("1975"), std::string("1975"), 1975},
                     {"genre", std::nullopt, std::nullopt, std::nullopt}};
    return fields;
}

TEST(ResultFormatTest, EachFormatWritesOneRecord)
{
    const ResultFields fields = Sample();
    EXPECT_EQ("/m/a\"b.mp3\n", FormatResultLine(OutputFormat::Paths, fields));
    EXPECT_EQ(std::string("/m/a\"b.mp3\0", 11), FormatResultLine(OutputFormat::Paths, fields, true));
    // A missing value keeps its column.
    EXPECT_EQ("a\"b.mp3\t/m/a\"b.mp3\tNight \xC3\xA9t\xC3\xA9\t1975\t\n", FormatResultLine(OutputFormat::Long, fields));
    EXPECT_EQ("{\"name\":\"a\\\"b.mp3\",\"path\":\"/m/a\\\"b.mp3\",\"title\":\"Night \xC3\xA9t\xC3\xA9\","
              "\"year\":1975,\"genre\":null}\n",
              FormatResultLine(OutputFormat::Json, fields));
}

TEST(ResultFormatTest, NamesThatWouldBreakALineAreEscaped)
{
    const struct
    {
        std::string name;
        const char* longField;
        const char* jsonString;
    } cases[] = {
        {"new\nline.mp3", "new\\nline.mp3", "\"new\\nline.mp3\""},
        {"tab\tand\rcr", "tab\\tand\\rcr", "\"tab\\tand\\rcr\""},
        {"back\\slash", "back\\\\slash", "\"back\\\\slash\""},
        {"bell\x07", "bell\x07", "\"bell\\u0007\""},
        // Bytes that are no UTF-8 travel as lone low surrogates in JSON, byte for byte.
        {"caf\xE9.mp3", "caf\xE9.mp3", "\"caf\\udce9.mp3\""},
        {"\xC0\xAF overlong", "\xC0\xAF overlong", "\"\\udcc0\\udcaf overlong\""},
        {"\xED\xA0\x80 surrogate", "\xED\xA0\x80 surrogate", "\"\\udced\\udca0\\udc80 surrogate\""},
        {"cut \xE2\x82", "cut \xE2\x82", "\"cut \\udce2\\udc82\""},
        {"\xF0\x9F\x8E\xB5 note", "\xF0\x9F\x8E\xB5 note", "\"\xF0\x9F\x8E\xB5 note\""},
    };
    for (const auto& c : cases) {
        ResultFields fields;
        fields.name = c.name;
        fields.path = "/p";
        EXPECT_EQ(std::string(c.longField) + "\t/p\n", FormatResultLine(OutputFormat::Long, fields)) << c.name;
        std::string json;
        AppendJsonString(&json, c.name);
        EXPECT_EQ(c.jsonString, json) << c.name;
    }
}

TEST(ResultFormatTest, DurationsAndDates)
{
    EXPECT_EQ(L"0:00.999", FormatDuration(999));
    EXPECT_EQ(L"0:04.250", FormatDuration(4250));
    EXPECT_EQ(L"0:00.001", FormatDuration(1));
    EXPECT_EQ(L"3:25", FormatDuration(205000));
    EXPECT_EQ(L"59:59.999", FormatDuration(3599999));
    EXPECT_EQ(L"1:00:00.500", FormatDuration(3600500));
    EXPECT_EQ(L"1:00:00", FormatDuration(3600000));
    EXPECT_EQ(L"0:00", FormatDuration(-5));
    // JSON's number of seconds keeps every millisecond and no trailing zero.
    const std::pair<LONGLONG, const wchar_t*> seconds[] = {{383184, L"383.184"}, {4250, L"4.25"}, {90000, L"90"},
                                                           {1, L"0.001"},        {0, L"0"},       {-5, L"0"}};
    for (const auto& [milliseconds, text] : seconds) EXPECT_EQ(text, FormatSeconds(milliseconds)) << milliseconds;
}

// The tests run with TZ=JST-9 (CMakeLists.txt).
TEST(ResultFormatTest, DatesAreLocalAndAsPreciseAsTheirPeriod)
{
    const auto tokyo = [](int64_t year, int64_t month = 1, int64_t day = 1, int64_t hour = 0, int64_t minute = 0,
                          int64_t second = 0) {
        return TicksOfCivil(CivilTime{year, month, day, hour, minute, second}) - 9 * 60 * kTicksPerMinute;
    };
    EXPECT_EQ(L"1601-01-01T09:00:00+09:00", FormatTicks(0));
    EXPECT_EQ(L"1975-11-21T10:20:30+09:00", FormatTicks(tokyo(1975, 11, 21, 10, 20, 30)));
    EXPECT_EQ(L"1601-01-01T08:59:59+09:00", FormatTicks(-1));
    EXPECT_EQ(L"-9223372036854775807", FormatTicks(-9223372036854775807LL));
    const struct
    {
        LONGLONG first;
        LONGLONG end;
        const wchar_t* shown;
    } periods[] = {
        {tokyo(1999), tokyo(2000), L"1999"},
        {tokyo(1999, 12), tokyo(2000), L"1999-12"},
        {tokyo(2000, 2), tokyo(2000, 3), L"2000-02"},
        {tokyo(1999, 7, 14), tokyo(1999, 7, 15), L"1999-07-14"},
        {tokyo(1999, 7, 14, 10), tokyo(1999, 7, 14, 11), L"1999-07-14T10+09:00"},
        {tokyo(1999, 7, 14, 10, 20), tokyo(1999, 7, 14, 10, 21), L"1999-07-14T10:20+09:00"},
        {tokyo(1999, 7, 14, 10, 20, 30), tokyo(1999, 7, 14, 10, 20, 31), L"1999-07-14T10:20:30+09:00"},
        // A moment, and periods that are no whole year, month or day of the local calendar.
        {tokyo(1999, 7, 14, 10, 20, 30), tokyo(1999, 7, 14, 10, 20, 30) + 1, L"1999-07-14T10:20:30+09:00"},
        {tokyo(1999) + 9 * 60 * kTicksPerMinute, tokyo(2000) + 9 * 60 * kTicksPerMinute, L"1999-01-01T09:00:00+09:00"},
        {tokyo(1999, 7, 14), tokyo(1999, 7, 16), L"1999-07-14T00:00:00+09:00"},
    };
    for (const auto& period : periods) EXPECT_EQ(period.shown, FormatTickPeriod(period.first, period.end - 1));
}

TEST(ResultFormatTest, DisplayFieldsAreAliasesOrDottedKeys)
{
    DisplayField field;
    ASSERT_TRUE(FindDisplayField(L"Artist", &field));
    EXPECT_EQ(L"KXDS.MetaData.Creator", field.key);
    ASSERT_TRUE(FindDisplayField(L"KXDS.MetaData.Bitrate", &field));
    EXPECT_EQ(ValueKind::Number, field.kind);
    ASSERT_TRUE(FindDisplayField(L"KXDS.MetaData.Uncatalogued", &field));
    EXPECT_EQ(ValueKind::ByType, field.kind);
    EXPECT_FALSE(FindDisplayField(L"name", &field));
    EXPECT_FALSE(FindDisplayField(L"bogus", &field));
    EXPECT_FALSE(FindDisplayField(L"trailing.", &field));
    EXPECT_EQ(8u, DefaultDisplayFields().size());
}

TEST(ResultFormatTest, PathsBetweenWineAndLinuxByText)
{
    const struct
    {
        const wchar_t* windows;
        const wchar_t* unix;
    } cases[] = {
        {L"Z:\\home\\a b\\x.mp3", L"/home/a b/x.mp3"},
        {L"z:\\tmp", L"/tmp"},
        {L"Z:\\", L"/"},
        {L"C:\\windows\\x", L"C:\\windows\\x"}, // not on the Linux root: unchanged
        {L"\\\\?\\Z:\\tmp\\aux.flac", L"/tmp/aux.flac"},
        {L"\\\\?\\unix\\tmp\\nl\nd\\q?x", L"/tmp/nl\nd/q?x"}, // Wine's form of a Linux path
    };
    for (const auto& c : cases) EXPECT_EQ(c.unix, ToUnixPath(c.windows)) << c.windows;
    EXPECT_EQ(L"Z:\\home\\a b\\x.mp3", FromUnixPath(L"/home/a b/x.mp3"));
}

TEST(ResultFormatTest, WinePathConversionKeepsTheFileSystemsBytes)
{
    ASSERT_TRUE(UnixPathsAvailable());
    // Wine converts paths whose folder exists.
    const std::string unix = "/tmp/kx caf\xC3\xA9.mp3";
    const std::wstring windows = WindowsPathFromUnix(unix);
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(unix, UnixPathFromWindows(windows));
    // Characters Windows reads as separators or refuses stay part of the name.
    const std::wstring folder = WindowsPathFromUnix("/tmp") + L"\\";
    EXPECT_EQ("/tmp/back\\slash.mp3", UnixPathOfEntry(folder, L"back\\slash.mp3"));
    EXPECT_EQ("/tmp/new\nline*?.mp3", UnixPathOfEntry(folder, L"new\nline*?.mp3"));
    EXPECT_EQ("/tmp/\\\\", UnixPathOfEntry(folder, L"\\\\"));
    // Windows path rules drop a name's trailing dots and spaces; Linux keeps them.
    EXPECT_EQ("/tmp/notes.", UnixPathOfEntry(folder, L"notes."));
    EXPECT_EQ("/tmp/a b ", UnixPathOfEntry(folder, L"a b "));
    EXPECT_EQ("/tmp/x. \\..", UnixPathOfEntry(folder, L"x. \\.."));
}

} // namespace
