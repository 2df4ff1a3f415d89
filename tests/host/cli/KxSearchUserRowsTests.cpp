// What a user types and what kxsearch must answer, row by row, through
// --unix-paths with Linux paths, as scripts/kxsearch runs it.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include "KxSearchFixture.h"
#include "KxSearchProcess.h"
#include "OutputStream.h"

namespace {

enum class OutMatch { Exact, Prefix, Contains, OneLine };

struct Row
{
    const char* typed;  // the row's name in the output
    std::vector<std::wstring> args;
    int exitCode;
    std::wstring out;
    OutMatch match;
    std::vector<std::wstring> errHas;
    const wchar_t* outputPath = nullptr;  // standard output there instead of captured
    bool outputReaderGone = false;
};

// {lib}, {odd}, {q} and {links} stand for the Linux paths of the fixture's folders.
std::wstring Expand(std::wstring text)
{
    const std::pair<const wchar_t*, std::wstring> names[] = {{L"{lib}", LinuxPathOf(LibraryCopy())},
                                                             {L"{libwin}", LibraryCopy().wstring()},
                                                             {L"{odd}", LinuxPathOf(OddNamesFolder())},
                                                             {L"{q}", LinuxPathOf(QueryFilesFolder())},
                                                             {L"{links}", LinuxPathOf(LinksFolder())}};
    for (const auto& [name, path] : names) {
        for (size_t at = text.find(name); at != std::wstring::npos; at = text.find(name, at + path.size())) {
            text.replace(at, std::wcslen(name), path);
        }
    }
    return text;
}

KxSearchRun RunRow(const Row& row)
{
    std::vector<std::wstring> args{L"--unix-paths"};
    for (const std::wstring& arg : row.args) args.push_back(Expand(arg));
    ChildOptions child;
    if (row.outputPath != nullptr) child.outputPath = row.outputPath;
    child.outputReaderGone = row.outputReaderGone;
    return RunKxSearch(args, child);
}

class UserRowTest : public ::testing::TestWithParam<Row> {};

TEST_P(UserRowTest, AnswersAsExpected)
{
    const Row& row = GetParam();
    const KxSearchRun run = RunRow(row);
    EXPECT_EQ(row.exitCode, run.exitCode) << run.err;
    const std::string expected = ToUtf8(Expand(row.out));
    switch (row.match) {
    case OutMatch::Exact: EXPECT_EQ(expected, run.outBytes); break;
    case OutMatch::Prefix: EXPECT_EQ(expected, run.outBytes.substr(0, expected.size())) << run.outBytes; break;
    case OutMatch::Contains: EXPECT_NE(std::string::npos, run.outBytes.find(expected)) << run.outBytes; break;
    case OutMatch::OneLine: EXPECT_EQ(1, std::count(run.outBytes.begin(), run.outBytes.end(), '\n')) << run.outBytes; break;
    }
    for (const std::wstring& part : row.errHas) EXPECT_NE(std::wstring::npos, run.err.find(Expand(part))) << run.err;
    // No Windows path reaches the user, in results, errors, warnings or traces.
    EXPECT_EQ(std::wstring::npos, run.err.find(L":\\")) << run.err;
    EXPECT_EQ(std::string::npos, run.outBytes.find(":\\")) << run.outBytes;
}

const std::wstring kCopper = L"title contains \"Copper\"";
const std::wstring kCopperFound = L"{lib}/Rock/Copper Sky.ogg\n";

INSTANTIATE_TEST_SUITE_P(
    Rows, UserRowTest,
    ::testing::Values(
        Row{"LongShowsTheValues", {L"-f", L"{lib}", L"--format", L"long", L"title contains \"Rivals\""}, 0,
            L"Duet of Rivals.ogg\t{lib}/Rock/Duet of Rivals.ogg\tDuet of Rivals\tMira Solberg; Tomas Varga\t"
            L"Crossfire\t\t2018\t\tRock\t0:00.200\n", OutMatch::Exact, {}},
        Row{"JsonShowsTheChosenFields",
            {L"-f", L"{lib}", L"--format", L"json", L"--fields", L"title,year,date,KXDS.MetaData.Channels",
             L"title contains \"Rivals\""}, 0,
            L"{\"name\":\"Duet of Rivals.ogg\",\"path\":\"{lib}/Rock/Duet of Rivals.ogg\",\"title\":\"Duet of Rivals\","
            L"\"year\":2018,\"date\":\"2018\",\"KXDS.MetaData.Channels\":1}\n", OutMatch::Exact, {}},
        // A name query reads no tags; the values are then read once for the display.
        Row{"NameQueryStillShowsValues",
            {L"-f", L"{lib}", L"--format", L"long", L"--fields", L"artist", L"name = \"Duet of Rivals.ogg\""}, 0,
            L"Duet of Rivals.ogg\t{lib}/Rock/Duet of Rivals.ogg\tMira Solberg; Tomas Varga\n", OutMatch::Exact, {}},
        Row{"UnknownField", {L"-f", L"{lib}", L"--format", L"json", L"--fields", L"titel", kCopper}, 2, L"",
            OutMatch::Exact, {L"unknown property 'titel'"}},
        Row{"EmptyFolderName", {L"-f", L"", kCopper}, 2, L"", OutMatch::Exact, {L"empty folder name"}},
        Row{"FileAsFolder", {L"-f", L"{lib}/Rock/Copper Sky.ogg", kCopper}, 2, L"", OutMatch::Exact,
            {L"{lib}/Rock/Copper Sky.ogg is a file"}},
        Row{"OnlyMissingFolder", {L"-f", L"{lib}/nope", kCopper}, 2, L"", OutMatch::Exact,
            {L"cannot search {lib}/nope: no such file or folder", L"nothing could be searched"}},
        Row{"MissingFolderBesideOthers", {L"-f", L"{lib}/nope", L"-f", L"{lib}", kCopper}, 0, kCopperFound,
            OutMatch::Exact, {L"cannot search {lib}/nope: no such file or folder"}},
        Row{"WindowsPathStillTaken", {L"-f", L"{libwin}", kCopper}, 0, kCopperFound, OutMatch::Exact, {}},
        Row{"RelativeFolder", {L"-f", L"{lib}/Rock/../Rock", kCopper}, 0, L"{lib}/Rock/", OutMatch::Prefix, {}},
        Row{"MissingQueryFile", {L"-Q", L"{q}/missing.txt"}, 2, L"", OutMatch::Exact,
            {L"cannot open the query file '{q}/missing.txt': no such file or folder"}},
        Row{"QueryFileIsAFolder", {L"-Q", L"{q}"}, 2, L"", OutMatch::Exact, {L"'{q}': is a folder"}},
        Row{"QueryFileWithNul", {L"-Q", L"{q}/nul-inside.txt"}, 2, L"", OutMatch::Exact,
            {L"holds a NUL character (character 20)"}},
        Row{"Utf16WithoutMark", {L"-Q", L"{q}/utf16-without-mark.txt"}, 2, L"", OutMatch::Exact,
            {L"UTF-16 needs its byte order mark"}},
        Row{"Utf16WithMark", {L"-f", L"{lib}", L"-Q", L"{q}/utf16-with-mark.txt"}, 0, kCopperFound, OutMatch::Exact,
            {}},
        // Named like a device, and still a file.
        Row{"QueryFileNamedNul", {L"-f", L"{lib}", L"-Q", L"{q}/nul.txt"}, 0, kCopperFound, OutMatch::Exact, {}},
        Row{"QueryFileNotUtf8", {L"-Q", L"{q}/latin1.txt"}, 2, L"", OutMatch::Exact, {L"neither UTF-8"}},
        Row{"FullOutput", {L"-f", L"{lib}", L"name contains \".\""}, 2, L"", OutMatch::Exact,
            {L"cannot write the results"}, L"Z:\\dev\\full"},
        // A reader that had enough is no error: kxsearch ... | head.
        Row{"ReaderGone", {L"-f", L"{lib}", L"name contains \".\""}, 0, L"", OutMatch::Exact, {}, nullptr, true},
        Row{"MaxResults", {L"-f", L"{lib}", L"--max-results", L"1", L"name contains \".\""}, 0, L"",
            OutMatch::OneLine, {}},
        Row{"Count", {L"-f", L"{lib}", L"--count", L"genre = \"Rock\""}, 0, L"8\n", OutMatch::Exact, {}},
        Row{"CountOfNothing", {L"-f", L"{lib}", L"--count", L"title = \"none such\""}, 1, L"0\n", OutMatch::Exact,
            {}},
        // A folder (-d) opens as no stream: its metadata fails with a warning that names it.
        Row{"TraceNamesLinuxPaths", {L"-f", L"{lib}", L"-d", L"--trace", L"warning", kCopper}, 0, kCopperFound,
            OutMatch::Exact, {L"No meta data could be extracted from '{lib}/Classical'"}},
        // Directory links are left alone unless -L; followed, the walk still ends and tests each file once.
        Row{"LinksNotFollowed", {L"-f", L"{links}/loop", L"name contains .ogg"}, 0, L"{links}/loop/only.ogg\n",
            OutMatch::Exact, {}},
        Row{"LinksFollowedOnce", {L"-f", L"{links}/loop", L"-L", L"--count", L"name contains .ogg"}, 0, L"2\n",
            OutMatch::Exact, {}},
        Row{"HelpHasExamples", {L"--help"}, 0, L"\nExamples:\n  kxsearch '", OutMatch::Contains, {}},
        Row{"HelpHasAliases", {L"--help"}, 0, L"\nProperty aliases: name (filename), title", OutMatch::Contains, {}},
        Row{"HelpSaysDatesAreLocal", {L"--help"}, 0, L"Dates are in the\n  local zone (TZ)", OutMatch::Contains, {}}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.typed); });

TEST(KxSearchOddNamesTest, EveryPrintedPathIsTheRealOne)
{
    const std::string odd = ToUtf8(LinuxPathOf(OddNamesFolder()));
    const std::vector<std::string> expected = {odd + "/back\\slash.ogg", odd + "/caf\xE9.ogg",
                                               odd + "/new\nline.ogg", odd + "/tab\tbed.ogg",
                                               odd + "/trail.ogg ", odd + "/trail.ogg."};
    const KxSearchRun run = RunKxSearch({L"--unix-paths", L"-0", L"-f", LinuxPathOf(OddNamesFolder()),
                                         L"name contains \".ogg\""});
    EXPECT_EQ(0, run.exitCode) << run.err;
    std::vector<std::string> found;
    for (size_t start = 0, end; (end = run.outBytes.find('\0', start)) != std::string::npos; start = end + 1) {
        found.push_back(run.outBytes.substr(start, end - start));
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(expected, found);
}

TEST(KxSearchOddNamesTest, LongAndJsonKeepOneResultPerLine)
{
    const std::string odd = ToUtf8(LinuxPathOf(OddNamesFolder()));
    const struct
    {
        const wchar_t* format;
        const wchar_t* name;
        std::string starts;
    } cases[] = {
        {L"long", L"new", "new\\nline.ogg\t" + odd + "/new\\nline.ogg\t"},
        {L"long", L"tab", "tab\\tbed.ogg\t" + odd + "/tab\\tbed.ogg\t"},
        {L"long", L"slash", "back\\\\slash.ogg\t" + odd + "/back\\\\slash.ogg\t"},
        {L"json", L"caf", "{\"name\":\"caf\\udce9.ogg\",\"path\":\"" + odd + "/caf\\udce9.ogg\","},
        {L"json", L"new", "{\"name\":\"new\\nline.ogg\",\"path\":\"" + odd + "/new\\nline.ogg\","},
    };
    for (const auto& c : cases) {
        const KxSearchRun run = RunKxSearch({L"--unix-paths", L"--format", c.format, L"--fields", L"title", L"-f",
                                             LinuxPathOf(OddNamesFolder()),
                                             std::wstring(L"name contains \"") + c.name + L"\""});
        EXPECT_EQ(0, run.exitCode) << run.err;
        EXPECT_EQ(c.starts, run.outBytes.substr(0, c.starts.size())) << run.outBytes;
        EXPECT_EQ(1, std::count(run.outBytes.begin(), run.outBytes.end(), '\n')) << run.outBytes;
    }
}

} // namespace
