#include <gtest/gtest.h>
#include "ResultFormat.h"

namespace {

TEST(ResultFormatTest, EachFormatWritesOneLine)
{
    const ResultFields fields{L"a\"b.mp3", L"Z:\\m\\a\"b.mp3", L"T"};
    EXPECT_EQ(L"Z:\\m\\a\"b.mp3\n", FormatResultLine(OutputFormat::Paths, fields));
    EXPECT_EQ(L"a\"b.mp3\tZ:\\m\\a\"b.mp3\tT\n", FormatResultLine(OutputFormat::Long, fields));
    EXPECT_EQ(L"{\"name\":\"a\\\"b.mp3\",\"path\":\"Z:\\\\m\\\\a\\\"b.mp3\",\"sourceType\":\"T\"}\n",
              FormatResultLine(OutputFormat::Json, fields));
}

TEST(ResultFormatTest, JsonEscapesControlCharacters)
{
    const ResultFields fields{L"a\tb\nc\x01", L"p", L""};
    EXPECT_EQ(L"{\"name\":\"a\\tb\\nc\\u0001\",\"path\":\"p\",\"sourceType\":\"\"}\n",
              FormatResultLine(OutputFormat::Json, fields));
}

TEST(ResultFormatTest, PathsBetweenWineAndLinux)
{
    const struct
    {
        const wchar_t* windows;
        const wchar_t* unix;
    } cases[] = {
        {L"Z:\\home\\a b\\x.mp3", L"/home/a b/x.mp3"},
        {L"z:\\tmp", L"/tmp"},
        {L"Z:\\", L"/"},
        {L"C:\\windows\\x", L"C:\\windows\\x"},  // not on the Linux root: unchanged
    };
    for (const auto& c : cases) EXPECT_EQ(c.unix, ToUnixPath(c.windows)) << c.windows;
    EXPECT_EQ(L"Z:\\home\\a b\\x.mp3", FromUnixPath(L"/home/a b/x.mp3"));
}

} // namespace
