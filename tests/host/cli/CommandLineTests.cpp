#include <gtest/gtest.h>
#include <fstream>
#include <set>
#include <sstream>
#include "CommandLine.h"
#include "HelpText.h"
#include "OptionConditions.h"
#include "OptionTable.h"
#include "OutputStream.h"
#include "ResultFilter.h"
#include "TerminalText.h"
#include "host/time/LocalTime.h"
#include "UnixPaths.h"

namespace {

struct FlagsCase
{
    std::vector<std::wstring> args;
    long flags;
};

class WalkFlagsTest : public ::testing::TestWithParam<FlagsCase>
{};

TEST_P(WalkFlagsTest, OptionsGiveTheWalkFlags)
{
    CommandLineOptions options;
    std::wstring error;
    ASSERT_TRUE(ParseCommandLine(GetParam().args, &options, &error)) << error;
    EXPECT_EQ(GetParam().flags, options.WalkFlags());
}

INSTANTIATE_TEST_SUITE_P(Cases, WalkFlagsTest,
                         // Links to folders are not followed unless -L says so (0x20).
                         ::testing::Values(FlagsCase{{L"q"}, 0x30}, FlagsCase{{L"-R", L"q"}, 0x20},
                                           FlagsCase{{L"-RHSd", L"q"}, 0x2E},
                                           FlagsCase{{L"--hidden", L"--system", L"q"}, 0x3C},
                                           FlagsCase{{L"-d", L"q"}, 0x32}, FlagsCase{{L"-L", L"q"}, 0x10},
                                           FlagsCase{{L"-RL", L"q"}, 0x0}, FlagsCase{{L"--follow", L"-H", L"q"}, 0x14},
                                           // --flags keeps bits of no meaning.
                                           FlagsCase{{L"--flags", L"0x80000001", L"q"}, static_cast<long>(0x80000001)},
                                           FlagsCase{{L"--flags=6", L"q"}, 6}));

TEST(CommandLineTest, ValuesAndRepeatedOptions)
{
    CommandLineOptions options;
    std::wstring error;
    ASSERT_TRUE(ParseCommandLine({L"-f", L"A", L"--folder=B", L"-fC", L"-r", L"x", L"--refine", L"y", L"--format",
                                  L"json", L"--trace=warning", L"title", L"contains", L"a b"},
                                 &options, &error))
        << error;
    EXPECT_EQ((std::vector<std::wstring>{L"A", L"B", L"C"}), options.folders);
    EXPECT_EQ((std::vector<std::wstring>{L"x", L"y"}), options.refinements);
    EXPECT_EQ(OutputFormat::Json, options.format);
    ASSERT_TRUE(options.traceLevel.has_value());
    EXPECT_EQ(TraceLevel::Warning, *options.traceLevel);
    // Several words make one query, each word one token.
    EXPECT_EQ(L"title contains \"a b\"", options.query);
}

TEST(CommandLineTest, OutputOptions)
{
    CommandLineOptions options;
    std::wstring error;
    ASSERT_TRUE(ParseCommandLine({L"-0c", L"--max-results=0x10", L"q"}, &options, &error)) << error;
    EXPECT_TRUE(options.nulTerminated);
    EXPECT_TRUE(options.countOnly);
    EXPECT_EQ(16u, options.maxResults.value_or(0));
    EXPECT_EQ(L"q", options.query);
}

TEST(CommandLineTest, SpacesAroundTheCommasOfAListAreDropped)
{
    CommandLineOptions options;
    std::wstring error;
    ASSERT_TRUE(ParseCommandLine({L"--format=json", L"--fields", L" title , artist,KXDS.MetaData.Composer ", L"q"},
                                 &options, &error))
        << error;
    EXPECT_EQ((std::vector<std::wstring>{L"title", L"artist", L"KXDS.MetaData.Composer"}), options.fields);
}

// The README's option list is the option table's, as --help prints it where the person stands.
TEST(CommandLineTest, ReadmeListsTheOptionsOfHelp)
{
    std::ifstream readme(FromUnixPath(KXSEARCH_SOURCE_DIR L"/host/cli/README.md").c_str(), std::ios::binary);
    ASSERT_TRUE(readme.good());
    std::stringstream text;
    text << readme.rdbuf();
    const std::string marker = "```\nscripts/kxsearch [options] QUERY [FOLDER...]\n";
    const size_t start = text.str().find(marker);
    ASSERT_NE(std::string::npos, start);
    const size_t end = text.str().find("```\n", start + marker.size());
    EXPECT_EQ(ToUtf8(OptionLines(L"the current folder")),
              text.str().substr(start + marker.size(), end - start - marker.size()));
}

// A reused letter or name would silently shadow the later row (a second -c once hid --count).
TEST(CommandLineTest, OptionLettersAndNamesAreUnique)
{
    std::set<wchar_t> letters;
    std::set<std::wstring> names;
    for (const OptionRow& row : OptionRows()) {
        EXPECT_TRUE(names.insert(row.longName).second) << ToUtf8(row.longName);
        if (row.shortName != 0) {
            EXPECT_TRUE(letters.insert(row.shortName).second) << ToUtf8(row.longName);
        }
    }
}

// The launchers name the current folder unless the caller named another; a page made without one says no more.
TEST(CommandLineTest, HelpNamesWhatIsSearchedWithoutAFolder)
{
    const std::wstring current = FromUtf8ForDisplay(UnixPathFromWindows(CurrentFolder()));
    const struct
    {
        std::wstring named;
        std::wstring shown;
    } cases[] = {{L"", L"the current folder"}, {current, L"the current folder"}, {L"/srv/media", L"/srv/media"}};
    for (const auto& c : cases) {
        ASSERT_EQ(0, ::_wputenv_s(L"KXSEARCH_DEFAULT_FOLDER", c.named.c_str()));
        EXPECT_EQ(c.shown, DefaultFolderText()) << c.named;
    }
    ::_wputenv_s(L"KXSEARCH_DEFAULT_FOLDER", L"");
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
        // An unset shell variable, -f "$DIR", must not search from the root.
        {{L"-f", L"", L"q"}, L"empty folder name"},
        {{L"--folder=", L"q"}, L"empty folder name"},
        {{L"--max-results", L"0", L"q"}, L"'0'"},
        {{L"--max-results", L"ten", L"q"}, L"'ten'"},
        {{L"--fields", L"title,,year", L"q"}, L"title,,year"},
        {{L"--fields=", L"q"}, L"--fields"},
        {{L"--count", L"--format", L"json", L"q"}, L"--count"},
        // --flags sets every walk flag: the single options would be dropped without a word.
        {{L"--flags", L"0x30", L"-R", L"q"}, L"-R cannot go with --flags"},
        {{L"--flags=0x10", L"-LH", L"q"}, L"-L cannot go with --flags"},
        {{L"--hidden", L"--flags", L"0x10", L"q"}, L"--hidden cannot go with --flags"},
        // Clearing takes the place of the cache that --no-cache removes.
        {{L"--clear-cache", L"--no-cache"}, L"--clear-cache cannot go with --no-cache"},
        {{L"--flags", L"0x0x5", L"q"}, L"'0x0x5'"},
        {{L"--flags", L"0x", L"q"}, L"'0x'"},
        {{L"--flags", L"1 ", L"q"}, L"'1 '"},
        // Fields only the long and json formats show.
        {{L"--fields", L"title", L"q"}, L"--format long and --format json"},
        {{L"--fields", L"title", L"--count", L"q"}, L"--format long and --format json"},
        {{L"--fields", L"title, ,year", L"--format=long", L"q"}, L"title, ,year"},
        {{L"--format", L"", L"q"}, L"--format expects paths, long or json, not ''"},
    };
    for (const auto& c : cases) {
        CommandLineOptions options;
        std::wstring error;
        EXPECT_FALSE(ParseCommandLine(c.args, &options, &error)) << c.named;
        EXPECT_NE(std::wstring::npos, error.find(c.named)) << error;
    }
}

} // namespace

namespace {

TEST(FdOptionsTest, GlobsMatchNamesInAnyLetterCase)
{
    const struct
    {
        const wchar_t* glob;
        const wchar_t* name;
        bool matches;
    } cases[] = {
        {L"*.flac", L"Song.FLAC", true},
        {L"*.flac", L"a.flac.txt", false},
        {L"d*s.ogg", L"Duet of Rivals.ogg", true},
        {L"?.mp3", L"ab.mp3", false},
        {L"[a-c]*", L"Bach", true},
        {L"[!a-c]*", L"Bach", false},
        {L"*a*a*a", L"banana", true},
        {L"*a*a*a*b", L"banana", false},
        {L"[x", L"[x", true},
        {L"node_*", L"node_modules", true},
        {L"", L"", true},
        {L"*", L"", true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.matches, GlobMatches(c.glob, c.name)) << c.glob << " " << c.name;
}

TEST(FdOptionsTest, SizesAndSpansBecomeConditions)
{
    const struct
    {
        const wchar_t* size;
        const wchar_t* condition; // null: refused
    } sizes[] = {{L"+10M", L"size >= 10000000"},
                 {L"-1.5KiB", L"size <= 1536"},
                 {L"500", L"size = 500"},
                 {L"2gb", L"size = 2000000000"},
                 {L"+", nullptr},
                 {L"10 M", nullptr},
                 {L"-x", nullptr}};
    for (const auto& c : sizes) {
        std::wstring condition;
        std::wstring error;
        EXPECT_EQ(c.condition != nullptr, SizeCondition(c.size, &condition, &error)) << c.size;
        if (c.condition != nullptr) EXPECT_EQ(c.condition, condition) << c.size;
    }
    // Two weeks before 2024-06-15T00:00Z is 2024-06-01T00:00Z, shown in the tests' zone (JST-9).
    const int64_t now = TicksOfCivil(CivilTime{2024, 6, 15});
    std::wstring condition;
    std::wstring error;
    ASSERT_TRUE(ChangedCondition(L"2weeks", L">=", now, &condition, &error)) << error;
    EXPECT_EQ(L"modified >= \"2024-06-01T09:00:00+09:00\"", condition);
    ASSERT_TRUE(ChangedCondition(L"2024-06", L"<", now, &condition, &error)) << error;
    EXPECT_EQ(L"modified < 2024-06", condition);
    EXPECT_FALSE(ChangedCondition(L"soon", L">=", now, &condition, &error));
}

TEST(FdOptionsTest, TerminalTextEscapesControlsAndColoursByLsColors)
{
    EXPECT_EQ("a\\x1b]0;x\\x07b\\nc\\td\\u009be\xC3\xA9", EscapeControls("a\x1b]0;x\x07"
                                                                         "b\nc\td\xC2\x9B"
                                                                         "e\xC3\xA9"));
    EXPECT_EQ("a\tb\\x7f", EscapeControls("a\tb\x7F", true));
    // A colour holds digits and semicolons only: anything else in LS_COLORS is no colour.
    const LsColors colours("di=01;32:*.ogg=35:*.tar.ogg=36:*.mp3=\x1b]0;x:fi=0");
    EXPECT_EQ("\x1b[01;32m/m/\x1b[0m\x1b[35mA.OGG\x1b[0m", colours.Paint("/m/A.OGG", false));
    EXPECT_EQ("\x1b[01;32m/m/\x1b[0m\x1b[36mb.tar.ogg\x1b[0m", colours.Paint("/m/b.tar.ogg", false));
    EXPECT_EQ("\x1b[01;32m/m/\x1b[0m\x1b[0mc.mp3\x1b[0m", colours.Paint("/m/c.mp3", false));
    EXPECT_EQ("\x1b[01;32m/m/\x1b[0m\x1b[01;32mRock\x1b[0m", colours.Paint("/m/Rock", true));
}

} // namespace
