#include <gtest/gtest.h>
#include "CommandLine.h"

namespace {

struct FlagsCase
{
    std::vector<std::wstring> args;
    long flags;
};

class WalkFlagsTest : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(WalkFlagsTest, OptionsGiveTheWalkFlags)
{
    CommandLineOptions options;
    std::wstring error;
    ASSERT_TRUE(ParseCommandLine(GetParam().args, &options, &error)) << error;
    EXPECT_EQ(GetParam().flags, options.WalkFlags());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WalkFlagsTest,
    ::testing::Values(FlagsCase{{L"q"}, 0x10}, FlagsCase{{L"-R", L"q"}, 0x0},
                      FlagsCase{{L"-RHSd", L"q"}, 0xE}, FlagsCase{{L"--hidden", L"--system", L"q"}, 0x1C},
                      FlagsCase{{L"-d", L"q"}, 0x12},
                      // --flags wins over the single options, and keeps bits of no meaning.
                      FlagsCase{{L"-H", L"--flags", L"0x80000001", L"q"}, static_cast<long>(0x80000001)},
                      FlagsCase{{L"--flags=6", L"q"}, 6}));

TEST(CommandLineTest, ValuesAndRepeatedOptions)
{
    CommandLineOptions options;
    std::wstring error;
    ASSERT_TRUE(ParseCommandLine({L"-f", L"A", L"--folder=B", L"-fC", L"-r", L"x", L"--refine", L"y",
                                  L"--format", L"json", L"--trace=warning", L"title", L"contains", L"\"a b\""},
                                 &options, &error))
        << error;
    EXPECT_EQ((std::vector<std::wstring>{L"A", L"B", L"C"}), options.folders);
    EXPECT_EQ((std::vector<std::wstring>{L"x", L"y"}), options.refinements);
    EXPECT_EQ(OutputFormat::Json, options.format);
    ASSERT_TRUE(options.traceLevel.has_value());
    EXPECT_EQ(TraceLevel::Warning, *options.traceLevel);
    // Several words make one query.
    EXPECT_EQ(L"title contains \"a b\"", options.query);
}

TEST(CommandLineTest, DoubleDashEndsTheOptions)
{
    CommandLineOptions options;
    std::wstring error;
    ASSERT_TRUE(ParseCommandLine({L"--", L"-R"}, &options, &error)) << error;
    EXPECT_EQ(L"-R", options.query);
    EXPECT_TRUE(options.recurse);
}

TEST(CommandLineTest, MalformedArgumentsAreNamed)
{
    const struct
    {
        std::vector<std::wstring> args;
        const wchar_t* named;
    } cases[] = {
        {{L"--colour", L"q"}, L"--colour"},
        {{L"-x", L"q"}, L"-x"},
        {{L"-f"}, L"-f"},
        {{L"--flags", L"12abc", L"q"}, L"12abc"},
        {{L"--flags", L"-1", L"q"}, L"-1"},
        {{L"--flags", L"0x100000000", L"q"}, L"0x100000000"},
        {{L"--format", L"xml", L"q"}, L"xml"},
        {{L"--trace", L"debug", L"q"}, L"debug"},
        {{L"--hidden=yes", L"q"}, L"--hidden"},
        {{L"-Q", L"file", L"q"}, L"not both"},
    };
    for (const auto& c : cases) {
        CommandLineOptions options;
        std::wstring error;
        EXPECT_FALSE(ParseCommandLine(c.args, &options, &error)) << c.named;
        EXPECT_NE(std::wstring::npos, error.find(c.named)) << error;
    }
}

} // namespace
