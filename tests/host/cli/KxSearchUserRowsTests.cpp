// What a user types and what kxsearch must answer, row by row, through
// --unix-paths with Linux paths, as scripts/kxsearch runs it.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <cwchar>
#include "KxSearchFixture.h"
#include "KxSearchProcess.h"
#include "OutputStream.h"

namespace {

enum class OutMatch
{
    Exact,
    Prefix,
    Contains,
    OneLine
};

struct Row
{
    const char* typed; // the row's name in the output
    std::vector<std::wstring> args;
    int exitCode;
    std::wstring out;
    OutMatch match;
    std::vector<std::wstring> errHas;
    const wchar_t* outputPath = nullptr; // standard output there instead of captured
    bool outputReaderGone = false;
    bool asUser = false; // without root's override of file permissions, as anyone but root runs it
};

// {lib}, {odd}, {q}, {links}, {unreadable}, {special} and {misnamed} stand for the Linux paths of the fixture's folders.
std::wstring Expand(std::wstring text)
{
    const std::pair<const wchar_t*, std::wstring> names[] = {{L"{lib}", LinuxPathOf(LibraryCopy())},
                                                             {L"{libwin}", LibraryCopy().wstring()},
                                                             {L"{odd}", LinuxPathOf(OddNamesFolder())},
                                                             {L"{q}", LinuxPathOf(QueryFilesFolder())},
                                                             {L"{links}", LinuxPathOf(LinksFolder())},
                                                             {L"{unreadable}", LinuxPathOf(UnreadableFolder())},
                                                             {L"{special}", LinuxPathOf(SpecialFilesFolder())},
                                                             {L"{misnamed}", LinuxPathOf(MisnamedFolder())}};
    for (const auto& [name, path] : names) {
        for (size_t at = text.find(name); at != std::wstring::npos; at = text.find(name, at + path.size())) {
            text.replace(at, std::wcslen(name), path);
        }
    }
    return text;
}

KxSearchRun RunRow(const Row& row)
{
    std::vector<std::wstring> args;
    for (const std::wstring& arg : row.args) args.push_back(Expand(arg));
    if (row.asUser) return RunKxSearchAsUser(args);
    args.insert(args.begin(), L"--unix-paths");
    ChildOptions child;
    if (row.outputPath != nullptr) child.outputPath = row.outputPath;
    child.outputReaderGone = row.outputReaderGone;
    return RunKxSearch(args, child);
}

class UserRowTest : public ::testing::TestWithParam<Row>
{};

TEST_P(UserRowTest, AnswersAsExpected)
{
    const Row& row = GetParam();
    std::wstring why;
    if (row.asUser && !CanRunAsUser(&why)) GTEST_SKIP() << ToUtf8(why);
    const KxSearchRun run = RunRow(row);
    EXPECT_EQ(row.exitCode, run.exitCode) << run.err;
    const std::string expected = ToUtf8(Expand(row.out));
    switch (row.match) {
    case OutMatch::Exact: EXPECT_EQ(expected, run.outBytes); break;
    case OutMatch::Prefix: EXPECT_EQ(expected, run.outBytes.substr(0, expected.size())) << run.outBytes; break;
    case OutMatch::Contains: EXPECT_NE(std::string::npos, run.outBytes.find(expected)) << run.outBytes; break;
    case OutMatch::OneLine:
        EXPECT_EQ(1, std::count(run.outBytes.begin(), run.outBytes.end(), '\n')) << run.outBytes;
        break;
    }
    for (const std::wstring& part : row.errHas) EXPECT_NE(std::wstring::npos, run.err.find(Expand(part))) << run.err;
    // No Windows path reaches the user, in results, errors, warnings or traces.
    EXPECT_EQ(std::wstring::npos, run.err.find(L":\\")) << run.err;
    EXPECT_EQ(std::wstring::npos, run.err.find(L"\\\\?\\")) << run.err;
    EXPECT_EQ(std::string::npos, run.outBytes.find(":\\")) << run.outBytes;
}

const std::wstring kCopper = L"title contains \"Copper\"";
const std::wstring kCopperFound = L"{lib}/Rock/Copper Sky.ogg\n";

INSTANTIATE_TEST_SUITE_P(
    Rows, UserRowTest,
    ::testing::Values(
        Row{"LongShowsTheValues",
            {L"-f", L"{lib}", L"--format", L"long", L"title contains \"Rivals\""},
            0,
            L"Duet of Rivals.ogg\t{lib}/Rock/Duet of Rivals.ogg\tDuet of Rivals\tMira Solberg; Tomas Varga\t"
            L"Crossfire\t\t2018\t\tRock\t0:00.200\n",
            OutMatch::Exact,
            {}},
        Row{"JsonShowsTheChosenFields",
            {L"-f", L"{lib}", L"--format", L"json", L"--fields", L"title,year,date,KXDS.MetaData.Channels",
             L"title contains \"Rivals\""},
            0,
            L"{\"name\":\"Duet of Rivals.ogg\",\"path\":\"{lib}/Rock/Duet of Rivals.ogg\",\"title\":\"Duet of Rivals\","
            L"\"year\":2018,\"date\":\"2018\",\"KXDS.MetaData.Channels\":1}\n",
            OutMatch::Exact,
            {}},
        // A name query reads no tags; the values are then read once for the display.
        Row{"NameQueryStillShowsValues",
            {L"-f", L"{lib}", L"--format", L"long", L"--fields", L"artist", L"name = \"Duet of Rivals.ogg\""},
            0,
            L"Duet of Rivals.ogg\t{lib}/Rock/Duet of Rivals.ogg\tMira Solberg; Tomas Varga\n",
            OutMatch::Exact,
            {}},
        Row{"UnknownField",
            {L"-f", L"{lib}", L"--format", L"json", L"--fields", L"titel", kCopper},
            2,
            L"",
            OutMatch::Exact,
            {L"unknown property 'titel'"}},
        Row{"EmptyFolderName", {L"-f", L"", kCopper}, 2, L"", OutMatch::Exact, {L"empty folder name"}},
        Row{"EmptyQueryFileName", {L"-Q", L""}, 2, L"", OutMatch::Exact, {L"empty query file name (-Q ''; -Q - reads"}},
        Row{"FileAsFolder",
            {L"-f", L"{lib}/Rock/Copper Sky.ogg", kCopper},
            2,
            L"",
            OutMatch::Exact,
            {L"{lib}/Rock/Copper Sky.ogg is a file"}},
        Row{"OnlyMissingFolder",
            {L"-f", L"{lib}/nope", kCopper},
            2,
            L"",
            OutMatch::Exact,
            {L"cannot search {lib}/nope: no such file or folder", L"nothing could be searched"}},
        Row{"MissingFolderBesideOthers",
            {L"-f", L"{lib}/nope", L"-f", L"{lib}", kCopper},
            0,
            kCopperFound,
            OutMatch::Exact,
            {L"cannot search {lib}/nope: no such file or folder"}},
        Row{"WindowsPathStillTaken", {L"-f", L"{libwin}", kCopper}, 0, kCopperFound, OutMatch::Exact, {}},
        Row{"RelativeFolder", {L"-f", L"{lib}/Rock/../Rock", kCopper}, 0, L"{lib}/Rock/", OutMatch::Prefix, {}},
        Row{"MissingQueryFile",
            {L"-Q", L"{q}/missing.txt"},
            2,
            L"",
            OutMatch::Exact,
            {L"cannot open the query file '{q}/missing.txt': no such file or folder"}},
        Row{"QueryFileIsAFolder", {L"-Q", L"{q}"}, 2, L"", OutMatch::Exact, {L"'{q}': is a folder"}},
        Row{"QueryFileWithNul",
            {L"-Q", L"{q}/nul-inside.txt"},
            2,
            L"",
            OutMatch::Exact,
            {L"holds a NUL character (character 20)"}},
        Row{"Utf16WithoutMark",
            {L"-Q", L"{q}/utf16-without-mark.txt"},
            2,
            L"",
            OutMatch::Exact,
            {L"UTF-16 needs its byte order mark"}},
        Row{"Utf16WithMark",
            {L"-f", L"{lib}", L"-Q", L"{q}/utf16-with-mark.txt"},
            0,
            kCopperFound,
            OutMatch::Exact,
            {}},
        // Named like a device, and still a file.
        Row{"QueryFileNamedNul", {L"-f", L"{lib}", L"-Q", L"{q}/nul.txt"}, 0, kCopperFound, OutMatch::Exact, {}},
        Row{"QueryFileNotUtf8", {L"-Q", L"{q}/latin1.txt"}, 2, L"", OutMatch::Exact, {L"neither UTF-8"}},
        Row{"FullOutput",
            {L"-f", L"{lib}", L"name contains \".\""},
            2,
            L"",
            OutMatch::Exact,
            {L"cannot write the results"},
            L"Z:\\dev\\full"},
        // A reader that had enough is no error: kxsearch ... | head.
        Row{"ReaderGone", {L"-f", L"{lib}", L"name contains \".\""}, 0, L"", OutMatch::Exact, {}, nullptr, true},
        Row{"MaxResults",
            {L"-f", L"{lib}", L"--max-results", L"1", L"name contains \".\""},
            0,
            L"",
            OutMatch::OneLine,
            {}},
        Row{"Count", {L"-f", L"{lib}", L"--count", L"genre = \"Rock\""}, 0, L"8\n", OutMatch::Exact, {}},
        Row{"CountOfNothing", {L"-f", L"{lib}", L"--count", L"title = \"none such\""}, 1, L"0\n", OutMatch::Exact, {}},
        // A folder (-d) opens as no stream: its metadata fails with a warning that names it.
        Row{"TraceNamesLinuxPaths",
            {L"-f", L"{lib}", L"-d", L"--trace", L"warning", kCopper},
            0,
            kCopperFound,
            OutMatch::Exact,
            {L"No meta data could be extracted from '{lib}/Classical'"}},
        // Directory links are left alone unless -L; followed, the walk still ends and tests each file once.
        Row{"LinksNotFollowed",
            {L"-f", L"{links}/loop", L"name contains .ogg"},
            0,
            L"{links}/loop/only.ogg\n",
            OutMatch::Exact,
            {}},
        Row{"LinksFollowedOnce",
            {L"-f", L"{links}/loop", L"-L", L"--count", L"name contains .ogg"},
            0,
            L"2\n",
            OutMatch::Exact,
            {}},
        // Options that would undo or ignore each other, and malformed values, are refused.
        Row{"FlagsAndAWalkOption",
            {L"--flags", L"0x30", L"-R", kCopper},
            2,
            L"",
            OutMatch::Exact,
            {L"-R cannot go with --flags"}},
        Row{"FlagsAndHidden",
            {L"--flags=0x10", L"--hidden", kCopper},
            2,
            L"",
            OutMatch::Exact,
            {L"--hidden cannot go with --flags"}},
        // A negated term typed first looks like options: the refusal says where it goes.
        Row{"NegatedTermFirst",
            {L"-genre=rock"},
            2,
            L"",
            OutMatch::Exact,
            {L"unknown option '-g' in '-genre=rock' (see --help; a query that starts with - goes after --: "
             L"kxsearch -- -genre=rock)"}},
        Row{"FlagsTwiceHex",
            {L"--flags", L"0x0x5", kCopper},
            2,
            L"",
            OutMatch::Exact,
            {L"--flags expects a decimal or 0x number, not '0x0x5'"}},
        Row{"MaxResultsPast32Bits",
            {L"--max-results", L"99999999999", kCopper},
            2,
            L"",
            OutMatch::Exact,
            {L"--max-results expects a number from 1 to 4294967295, not '99999999999'"}},
        Row{"FieldsWithoutAFormat",
            {L"-f", L"{lib}", L"--fields", L"title", kCopper},
            2,
            L"",
            OutMatch::Exact,
            {L"--fields chooses the values that --format long and --format json show"}},
        Row{"FieldsWithSpaces",
            {L"-f", L"{lib}", L"--format=long", L"--fields", L"title, artist", L"title contains \"Rivals\""},
            0,
            L"\tDuet of Rivals\tMira Solberg; Tomas Varga\n",
            OutMatch::Contains,
            {}},
        Row{"FormatWord",
            {L"--format=xml", kCopper},
            2,
            L"",
            OutMatch::Exact,
            {L"--format expects paths, long or json, not 'xml'"}},
        // What a path is when it is no folder, and no file for -Q.
        Row{"FolderIsANamedPipe",
            {L"-f", L"{special}/fifo", kCopper},
            2,
            L"",
            OutMatch::Exact,
            {L"cannot search {special}/fifo: is a named pipe, not a folder", L"nothing could be searched"}},
        Row{"FolderIsASocket",
            {L"-f", L"{special}/sock", kCopper},
            2,
            L"",
            OutMatch::Exact,
            {L"cannot search {special}/sock: is a socket or another special file, not a folder"}},
        Row{"FolderIsADevice",
            {L"-f", L"/dev/null", kCopper},
            2,
            L"",
            OutMatch::Exact,
            {L"cannot search /dev/null: is a device, not a folder"}},
        Row{"FolderIsALinkLoop",
            {L"-f", L"{special}/loop", kCopper},
            2,
            L"",
            OutMatch::Exact,
            {L"cannot search {special}/loop: is a link that loops"}},
        // Inside a searched folder they hold no tags (no result), and none is named unreadable.
        Row{"SpecialFilesInASearchedFolder", {L"-f", L"{special}", L"copper"}, 1, L"", OutMatch::Exact, {}},
        Row{"QueryFileIsANamedPipe",
            {L"-Q", L"{special}/fifo"},
            2,
            L"",
            OutMatch::Exact,
            {L"the query file '{special}/fifo' is a named pipe, not a file (give it on standard input: -Q - <"}},
        // Refused at once, before a byte is read: -Q /dev/zero would grow without end.
        Row{"QueryFileIsADevice",
            {L"-Q", L"/dev/zero"},
            2,
            L"",
            OutMatch::Exact,
            {L"the query file '/dev/zero' is a device, not a file"}},
        Row{"QueryFileOfOneMiB", {L"-f", L"{lib}", L"-Q", L"{q}/1mib.txt"}, 0, kCopperFound, OutMatch::Exact, {}},
        Row{"QueryFileOverOneMiB",
            {L"-Q", L"{q}/over-1mib.txt"},
            2,
            L"",
            OutMatch::Exact,
            {L"the query in '{q}/over-1mib.txt' is longer than 1 MiB"}},
        // Media under a media extension or none is read by content; under another extension it is not
        // opened for its tags, and its size and time still answer.
        Row{"MisnamedMediaReadUnlessTheNameRulesItOut",
            {L"-f", L"{misnamed}/mp3", L"-f", L"{misnamed}/none", L"-f", L"{misnamed}/txt", L"--format", L"long",
             L"--fields", L"title,size", L"size > 0"},
            0,
            L"copper.mp3\t{misnamed}/mp3/copper.mp3\tCopper Sky\t2754\n"
            L"copper\t{misnamed}/none/copper\tCopper Sky\t2754\n"
            L"copper.txt\t{misnamed}/txt/copper.txt\t\t2754\n",
            OutMatch::Exact,
            {}},
        // Not opened, so its lack of read permission costs nothing.
        Row{"UnreadableFileNoReaderReads",
            {L"-f", L"{unreadable}/files", L"name contains notes and size > 0"},
            0,
            L"{unreadable}/files/notes.txt\n",
            OutMatch::Exact,
            {},
            nullptr,
            false,
            true},
        // As a user, not root: what cannot be read is named, the rest still printed, and the status is 2.
        Row{"FileWithoutReadPermission",
            {L"-f", L"{unreadable}/files", kCopper},
            2,
            L"{unreadable}/files/a.ogg\n",
            OutMatch::Exact,
            {L"kxsearch: cannot read {unreadable}/files/secret.ogg: permission denied\n"},
            nullptr,
            false,
            true},
        // A name query opens no file; its display does.
        Row{"FileWithoutReadPermissionShown",
            {L"-f", L"{unreadable}/files", L"--format", L"long", L"--fields", L"title", L"name contains secret"},
            2,
            L"secret.ogg\t{unreadable}/files/secret.ogg\t\n",
            OutMatch::Exact,
            {L"kxsearch: cannot read {unreadable}/files/secret.ogg: permission denied\n"},
            nullptr,
            false,
            true},
        Row{"TopFolderWithoutReadPermission",
            {L"-f", L"{unreadable}/locked", kCopper},
            2,
            L"",
            OutMatch::Exact,
            {L"kxsearch: cannot read {unreadable}/locked: permission denied\n", L"nothing could be searched"},
            nullptr,
            false,
            true},
        Row{"TopFolderWithoutReadPermissionBesideOthers",
            {L"-f", L"{unreadable}/locked", L"-f", L"{unreadable}/files", L"name contains a.ogg"},
            2,
            L"{unreadable}/files/a.ogg\n",
            OutMatch::Exact,
            {L"kxsearch: cannot read {unreadable}/locked: permission denied\n"},
            nullptr,
            false,
            true},
        // A sub-folder the walk cannot list is named by the plug-in's warning; the rest is still counted.
        Row{"SubFolderWithoutReadPermission",
            {L"-f", L"{unreadable}", L"--count", L"name contains .ogg"},
            2,
            L"3\n",
            OutMatch::Exact,
            {L"kxsearch: cannot read {unreadable}/locked: permission denied\n"},
            nullptr,
            false,
            true},
        // Inside a folder the walk reaches by Wine's form of its Linux path (a tab in its name).
        Row{"SubFolderWithoutReadPermissionInAnOddFolder",
            {L"-f", L"{unreadable}/tab\tx", L"--trace", L"warning", L"name contains .ogg"},
            2,
            L"{unreadable}/tab\tx/c.ogg\n",
            OutMatch::Exact,
            {L"kxsearch: cannot read {unreadable}/tab\tx/locked: permission denied\n",
             L"Could not list the folder '{unreadable}/tab\tx/locked'"},
            nullptr,
            false,
            true},
        Row{"HelpHasExamples", {L"--help"}, 0, L"\nExamples:\n  kxsearch '", OutMatch::Contains, {}},
        Row{"HelpHasAliases",
            {L"--help"},
            0,
            L"\nProperty aliases: name (filename), ext (extension), path, title",
            OutMatch::Contains,
            {}},
        Row{"HelpSaysDatesAreLocal", {L"--help"}, 0, L"Dates are in the\n  local zone (TZ)", OutMatch::Contains, {}}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.typed); });

// A bare word reads every default field, each through its own open: the file is named once.
TEST(KxSearchUnreadableTest, AFileIsNamedOnce)
{
    std::wstring why;
    if (!CanRunAsUser(&why)) GTEST_SKIP() << ToUtf8(why);
    const KxSearchRun run = RunKxSearchAsUser({L"-f", LinuxPathOf(UnreadableFolder()) + L"/files", L"copper"});
    EXPECT_EQ(2, run.exitCode) << run.err;
    const std::wstring line = L"kxsearch: cannot read " + LinuxPathOf(UnreadableFolder()) + L"/files/secret.ogg";
    const size_t first = run.err.find(line);
    EXPECT_NE(std::wstring::npos, first) << run.err;
    EXPECT_EQ(std::wstring::npos, run.err.find(line, first + 1)) << run.err;
}

// Whether text erases the line between from and to: a carriage return over
// blanks, or (Wine's console on a terminal) the escape that clears the line.
bool ErasesLine(const std::string& text, size_t from, size_t to)
{
    const std::string part = text.substr(from, to - from);
    const size_t cr = part.find('\r');
    const bool blanked = cr != std::string::npos && part.find_first_not_of(' ', cr + 1) != std::string::npos &&
                         part[part.find_first_not_of(' ', cr + 1)] == '\r';
    return blanked || part.find("\x1b[K") != std::string::npos;
}

// The live count shows only where nothing else writes, is erased before a
// result on the same terminal, and is gone at the end.
TEST(KxSearchLiveCountTest, NeverMixesWithResults)
{
    const std::string path = ToUtf8(LinuxPathOf(LibraryCopy()) + L"/Rock/Copper Sky.ogg");
    const std::vector<std::wstring> args = {L"--color", L"never", L"-f", LinuxPathOf(LibraryCopy()), kCopper};
    const struct
    {
        const wchar_t* stdoutTo;
        bool countShown;
    } cases[] = {{L"file", true}, {L"pipe", false}, {L"terminal", true}};
    for (const auto& c : cases) {
        const KxSearchRun run = RunKxSearchOnTerminal(args, c.stdoutTo);
        const std::string& shown = run.outBytes;
        EXPECT_EQ(0, run.exitCode) << run.err;
        const size_t count = shown.rfind("entries seen");
        EXPECT_EQ(c.countShown, count != std::string::npos) << ToUtf8(c.stdoutTo) << ": " << shown;
        if (count == std::string::npos) continue;
        EXPECT_TRUE(ErasesLine(shown, count, shown.size())) << ToUtf8(c.stdoutTo) << ": " << shown;
        if (std::wcscmp(c.stdoutTo, L"terminal") != 0) continue;
        const size_t result = shown.find(path);
        ASSERT_NE(std::string::npos, result) << shown;
        const size_t countBefore = shown.rfind("entries seen", result);
        ASSERT_NE(std::string::npos, countBefore) << shown;
        EXPECT_TRUE(ErasesLine(shown, countBefore, result)) << shown;
    }
}

TEST(KxSearchOddNamesTest, EveryPrintedPathIsTheRealOne)
{
    const std::string odd = ToUtf8(LinuxPathOf(OddNamesFolder()));
    const std::vector<std::string> expected = {
        odd + "/back\\slash.ogg", odd + "/caf\xE9.ogg", odd + "/new\nline.ogg", odd + "/osc\x1b]0;x\x07.ogg",
        odd + "/tab\tbed.ogg",    odd + "/trail.ogg ",  odd + "/trail.ogg."};
    const KxSearchRun run =
        RunKxSearch({L"--unix-paths", L"-0", L"-f", LinuxPathOf(OddNamesFolder()), L"name contains \".ogg\""});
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
        const KxSearchRun run =
            RunKxSearch({L"--unix-paths", L"--format", c.format, L"--fields", L"title", L"-f",
                         LinuxPathOf(OddNamesFolder()), std::wstring(L"name contains \"") + c.name + L"\""});
        EXPECT_EQ(0, run.exitCode) << run.err;
        EXPECT_EQ(c.starts, run.outBytes.substr(0, c.starts.size())) << run.outBytes;
        EXPECT_EQ(1, std::count(run.outBytes.begin(), run.outBytes.end(), '\n')) << run.outBytes;
    }
}

} // namespace
