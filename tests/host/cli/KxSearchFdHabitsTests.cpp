// What people who use fd and rg type, row by row: folders after the query,
// fd's options, relative paths, folders given twice, sorting, a header line,
// numbers in JSON, devices refused; and on a terminal, escapes and colours.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include "KxSearchFixture.h"
#include "KxSearchProcess.h"
#include "OutputStream.h"

namespace fs = std::filesystem;

namespace {

// fd/Music/Rock/{Copper Sky,Duet of Rivals}.ogg, fd/Music/node_modules/Copper Sky.ogg and
// fd/com5/Copper Sky.ogg (a folder named as a device), all written now except the duet, from 2020.
fs::path g_tree;

// Both the parameterized rows and the single tests derive from this class, so each suite has the
// tree before its first test. The tests only read the tree; one that changed it would alter the
// counts and sizes the others expect.
class KxSearchFdHabits : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Assigned before the early return, so the path is set even when the folder is already
        // there.
        g_tree = LibraryCopy().parent_path() / L"fd";
        // Made once for both suites.
        if (fs::exists(g_tree)) return;
        const fs::path copper = LibraryCopy() / L"Rock" / L"Copper Sky.ogg";
        const fs::path duet = LibraryCopy() / L"Rock" / L"Duet of Rivals.ogg";
        // Must come before com5 is made: create_directories also makes the fd folder itself, while
        // CreateDirectoryW makes only the last part of a path and fails without its parent.
        for (const wchar_t* folder : {L"Music\\Rock", L"Music\\node_modules"}) fs::create_directories(g_tree / folder);
        // The long form: com5 would otherwise name the device.
        ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + (g_tree / L"com5").wstring()).c_str(), nullptr));
        // The target goes through com5, so it needs the long form too. FALSE lets the copy replace
        // an existing file.
        ASSERT_TRUE(::CopyFileW(copper.c_str(), (L"\\\\?\\" + (g_tree / L"com5" / L"Copper Sky.ogg").wstring()).c_str(),
                                FALSE));
        fs::copy_file(copper, g_tree / L"Music" / L"Rock" / L"Copper Sky.ogg");
        fs::copy_file(duet, g_tree / L"Music" / L"Rock" / L"Duet of Rivals.ogg");
        fs::copy_file(copper, g_tree / L"Music" / L"node_modules" / L"Copper Sky.ogg");
        const auto now = fs::file_time_type::clock::now();
        // A copied file can keep the time of its source, so the times are set explicitly after
        // copying. The rows about age and about order by modified search under Music, where these
        // files are.
        for (const wchar_t* file : {L"Music\\Rock\\Copper Sky.ogg", L"Music\\node_modules\\Copper Sky.ogg"}) {
            fs::last_write_time(g_tree / file, now);
        }
        // 2000 days is about five and a half years: well before the 1y of ChangedBefore, outside
        // the 2weeks of ChangedWithin, and first when SortByModified lists the oldest first.
        fs::last_write_time(g_tree / L"Music" / L"Rock" / L"Duet of Rivals.ogg", now - std::chrono::hours(24 * 2000));
    }
};

enum class Match
{
    Lines, // the same lines in any order (the walk's order is the file system's)
    Exact, // byte for byte, order included
};

// One command line and all that is expected of it. The rows are built before SetUpTestSuite has
// set g_tree, so they can't hold its path and carry {fd} instead, which Expand fills in while the
// test runs.
struct Row
{
    // Becomes the test's name through the lambda at the end of the instantiation, so it must be
    // unique among the rows and made of letters and digits only.
    const char* typed;
    std::vector<std::wstring> args; // run in fd/ with --unix-paths; {fd} is its Linux path
    // In these rows 0 goes with results, 1 with a query that finds nothing and 2 with a command
    // line that is refused.
    int exitCode;
    std::wstring out;
    Match match;
    // A part of standard error, not the whole of it. An empty text is found at position 0 of any
    // string, so a row with L"" makes no demand on the messages.
    std::wstring errHas;
};

// Replaces each {fd} by the tree's Linux path: {fd}/Music/Rock becomes that path followed by
// /Music/Rock. Text without the mark comes back unchanged, so it can be applied to every argument
// and expectation.
std::wstring Expand(std::wstring text)
{
    const std::wstring tree = LinuxPathOf(g_tree);
    // The search goes on after the inserted path, not inside it, so the loop ends even if the path
    // itself held {fd}.
    for (size_t at = text.find(L"{fd}"); at != std::wstring::npos; at = text.find(L"{fd}", at + tree.size())) {
        text.replace(at, 4, tree);
    }
    return text;
}

// Makes two outputs comparable when the walk's order is not fixed: "b\na\n" and "a\nb\n" both give
// a, b. Duplicates are kept, so a file printed twice still fails a row. An empty text gives no
// lines.
std::vector<std::string> SortedLines(const std::string& text)
{
    std::vector<std::string> lines;
    // The condition stores the next newline in end and stops when there is none. Each line is cut
    // without its newline, and start moves one past it.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Joins the shared tree with GetParam. TEST_P needs a class with a parameter, while the TEST_F
// tests below use the base class without one.
class FdRowTest : public KxSearchFdHabits, public ::testing::WithParamInterface<Row>
{};

// Runs one row's command line in the tree and checks exit code, output and message in turn. These
// are EXPECT checks, so a wrong exit code doesn't hide what was printed.
TEST_P(FdRowTest, AnswersAsFdWould)
{
    const Row& row = GetParam();
    // Put in front of every row's arguments, so the rows leave it out and can give and expect
    // paths with forward slashes.
    std::vector<std::wstring> args = {L"--unix-paths"};
    for (const std::wstring& arg : row.args) args.push_back(Expand(arg));
    ChildOptions child;
    // Relative folders in the rows, such as ./Music or ../fd/Music, are resolved from here.
    child.folder = g_tree.wstring();
    const KxSearchRun run = RunKxSearch(args, child);
    EXPECT_EQ(row.exitCode, run.exitCode) << run.err;
    // Compared as UTF-8 bytes, so for an Exact row the newlines and any stray byte count too.
    const std::string expected = ToUtf8(Expand(row.out));
    if (row.match == Match::Exact) EXPECT_EQ(expected, run.outBytes);
    else EXPECT_EQ(SortedLines(expected), SortedLines(run.outBytes)) << run.outBytes;
    EXPECT_NE(std::wstring::npos, run.err.find(Expand(row.errHas))) << run.err;
}

// One argument with spaces in it, as a quoted query arrives from a shell. It matches three files
// in the whole tree: two under Music and one in com5.
const std::wstring kCopper = L"name contains copper";

// The expected numbers follow from the tree. Copper Sky.ogg has 2754 bytes and the duet 2769, so
// +2.76k, read as 2760 bytes, leaves only the duet; with a k of 1024 it would be about 2826 and
// leave nothing. Counting copper gives 2 under Music and 3 under the whole tree, so FolderTwice
// would show 4 and FolderInsideAnother 4 if a file were counted once per folder given. In
// InsideButNotRecursive, Music holds no file directly, so the one result comes from Music/Rock.
INSTANTIATE_TEST_SUITE_P(
    Rows, FdRowTest,
    ::testing::Values(
        // A folder after the query is searched, and its results shown as it was written.
        Row{"FolderAfterTheQuery",
            {kCopper, L"./Music"},
            0,
            L"./Music/Rock/Copper Sky.ogg\n./Music/node_modules/Copper Sky.ogg\n",
            Match::Lines,
            L""},
        Row{"FoldersAfterTheQuery",
            {kCopper, L"Music/Rock/", L"com5/"},
            0,
            L"Music/Rock/Copper Sky.ogg\ncom5/Copper Sky.ogg\n",
            Match::Lines,
            L""},
        Row{"AbsoluteFolderShowsAbsolutePaths",
            {kCopper, L"{fd}/Music/Rock"},
            0,
            L"{fd}/Music/Rock/Copper Sky.ogg\n",
            Match::Lines,
            L""},
        Row{"AbsoluteOption",
            {L"-a", kCopper, L"Music/Rock/"},
            0,
            L"{fd}/Music/Rock/Copper Sky.ogg\n",
            Match::Lines,
            L""},
        Row{"ParentFolderInThePath",
            {L"-f", L"../fd/Music", L"-f", L"Music", L"--count", kCopper},
            0,
            L"2\n",
            Match::Exact,
            L""},
        // A folder's path among the query's words would be looked for as a text.
        Row{"FolderBeforeTheQueryIsRefused",
            {L"./Music", kCopper},
            2,
            L"",
            Match::Exact,
            L"'./Music' is a folder: give it after the query or with -f (kxsearch -f ./Music QUERY)"},
        Row{"FolderAsAComparisonsLiteral",
            {L"-f", L"Music", L"path", L"contains", L"Music/Rock"},
            0,
            L"Music/Rock/Copper Sky.ogg\nMusic/Rock/Duet of Rivals.ogg\n",
            Match::Lines,
            L""},
        // path is the path as printed: relative under a folder given relative.
        Row{"PathAsPrintedUnderARelativeFolder",
            {L"-f", L".", L"path", L"contains", L"./Music/Rock"},
            0,
            L"./Music/Rock/Copper Sky.ogg\n./Music/Rock/Duet of Rivals.ogg\n",
            Match::Lines,
            L""},
        Row{"PathThatIsNoFolderStaysAText", {L"-f", L"Music", L"AC/DC"}, 1, L"", Match::Exact, L""},
        // The same file once: a folder given twice, or inside another one's walk.
        Row{"FolderTwice", {L"-f", L"Music", L"-f", L"./Music/", L"--count", kCopper}, 0, L"2\n", Match::Exact, L""},
        Row{"FolderInsideAnother",
            {L"-f", L"Music/Rock", L"-f", L".", L"--count", kCopper},
            0,
            L"3\n",
            Match::Exact,
            L""},
        Row{"InsideButNotRecursive",
            {L"-R", L"-f", L"Music", L"-f", L"Music/Rock", kCopper},
            0,
            L"Music/Rock/Copper Sky.ogg\n",
            Match::Lines,
            L""},
        // fd's options.
        Row{"Extension",
            {L"-e", L"OGG", L"-f", L"Music/Rock"},
            0,
            L"Music/Rock/Copper Sky.ogg\nMusic/Rock/Duet of Rivals.ogg\n",
            Match::Lines,
            L""},
        Row{"ExtensionAndQuery",
            {L"-e", L".ogg", L"duet", L"Music/"},
            0,
            L"Music/Rock/Duet of Rivals.ogg\n",
            Match::Lines,
            L""},
        Row{"Glob", {L"-g", L"d*.OGG", L"-f", L"Music"}, 0, L"Music/Rock/Duet of Rivals.ogg\n", Match::Lines, L""},
        Row{"GlobOnTheFullPath",
            {L"-p", L"-g", L"*/node_modules/*", L"-f", L"Music"},
            0,
            L"Music/node_modules/Copper Sky.ogg\n",
            Match::Lines,
            L""},
        Row{"FullPathWithoutGlob", {L"-p", kCopper}, 2, L"", Match::Exact, L"-p matches the glob of -g"},
        Row{"ExcludeFolders",
            {L"-E", L"node_*", L"-E", L"com?", L"-f", L".", kCopper},
            0,
            L"./Music/Rock/Copper Sky.ogg\n",
            Match::Lines,
            L""},
        Row{"OnlyFolders",
            {L"-t", L"d", L"-f", L"Music", L"name contains o"},
            0,
            L"Music/Rock\nMusic/node_modules\n",
            Match::Lines,
            L""},
        Row{"OnlyFilesAmongFolders",
            {L"-t", L"f", L"-d", L"-f", L"Music", L"name contains o"},
            0,
            L"Music/Rock/Copper Sky.ogg\nMusic/Rock/Duet of Rivals.ogg\nMusic/node_modules/Copper Sky.ogg\n",
            Match::Lines,
            L""},
        Row{"TypeWord", {L"-t", L"flac", kCopper}, 2, L"", Match::Exact, L"--type expects f or d, not 'flac'"},
        Row{"SizeAtLeast",
            {L"--size", L"+2.76k", L"-f", L"Music"},
            0,
            L"Music/Rock/Duet of Rivals.ogg\n",
            Match::Lines,
            L""},
        Row{"SizeExactly", {L"--size", L"2754", L"--count", L"-f", L"Music"}, 0, L"2\n", Match::Exact, L""},
        Row{"SizeMalformed", {L"--size", L"10Q", kCopper}, 2, L"", Match::Exact, L"--size +10M, not '10Q'"},
        Row{"ChangedWithin",
            {L"--changed-within", L"2weeks", L"-e", L"ogg", L"-f", L"Music/Rock"},
            0,
            L"Music/Rock/Copper Sky.ogg\n",
            Match::Lines,
            L""},
        Row{"ChangedBefore",
            {L"--changed-before", L"1y", L"-f", L"Music"},
            0,
            L"Music/Rock/Duet of Rivals.ogg\n",
            Match::Lines,
            L""},
        Row{"ChangedSinceADate",
            {L"--changed-within", L"2022-01-01", L"--count", L"-f", L"Music"},
            0,
            L"2\n",
            Match::Exact,
            L""},
        Row{"ChangedMalformed",
            {L"--changed-within", L"2fortnights", kCopper},
            2,
            L"",
            Match::Exact,
            L"--changed-within expects a span back from now (2weeks, 3d, 10h, 30min, 1y) or a date"},
        Row{"ExecRefused", {L"-x", L"ls", kCopper}, 2, L"", Match::Exact, L"kxsearch -0 QUERY | xargs -0 COMMAND"},
        Row{"WholeWordRefused", {L"--word-regexp", kCopper}, 2, L"", Match::Exact, L"title containsWord night"},
        Row{"OneRefused", {L"-1", kCopper}, 2, L"", Match::Exact, L"--max-results 1"},
        // A query word that reads as bundled options is still taken for a negated term.
        Row{"NegatedTermWithAValueOption",
            {L"-artist:quinn"},
            2,
            L"",
            Match::Exact,
            L"a query that starts with - goes after --: kxsearch -- -artist:quinn"},
        // An attached value is taken where it reads as the option's: -eogg is -e ogg, -electronic a negated term.
        Row{"ExtensionAttached",
            {L"-eogg", L"-f", L"Music/Rock"},
            0,
            L"Music/Rock/Copper Sky.ogg\nMusic/Rock/Duet of Rivals.ogg\n",
            Match::Lines,
            L""},
        Row{"NegatedWordReadAsAnExtension",
            {L"-electronic"},
            2,
            L"",
            Match::Exact,
            L"'-electronic' reads as -e lectronic: a query that starts with - goes after --: kxsearch -- -electronic; "
            L"for the option, write it spaced: -e lectronic"},
        // Output a person or a program reads.
        Row{"SortDescending",
            {L"--sort", L"-size", L"--format", L"long", L"--fields", L"size", L"-e", L"ogg", L"-f", L"Music/Rock"},
            0,
            L"Duet of Rivals.ogg\tMusic/Rock/Duet of Rivals.ogg\t2769\nCopper Sky.ogg\tMusic/Rock/Copper "
            L"Sky.ogg\t2754\n",
            Match::Exact,
            L""},
        Row{"SortByPath",
            {L"--sort", L"path", L"-e", L"ogg", L"-f", L"Music"},
            0,
            L"Music/node_modules/Copper Sky.ogg\nMusic/Rock/Copper Sky.ogg\nMusic/Rock/Duet of Rivals.ogg\n",
            Match::Exact,
            L""},
        Row{"SortByModified",
            {L"--sort", L"modified", L"-e", L"ogg", L"-f", L"Music/Rock"},
            0,
            L"Music/Rock/Duet of Rivals.ogg\nMusic/Rock/Copper Sky.ogg\n",
            Match::Exact,
            L""},
        Row{"SortUnknownKey", {L"--sort", L"colour", kCopper}, 2, L"", Match::Exact, L"--sort: unknown key 'colour'"},
        Row{"Header",
            {L"--format", L"long", L"--header", L"--fields", L"title", L"-f", L"Music/Rock", kCopper},
            0,
            L"name\tpath\ttitle\nCopper Sky.ogg\tMusic/Rock/Copper Sky.ogg\tCopper Sky\n",
            Match::Exact,
            L""},
        Row{"HeaderWithoutLong", {L"--header", kCopper}, 2, L"", Match::Exact, L"--header names the columns"},
        Row{"JsonNumbers",
            {L"--format", L"json", L"--fields", L"duration,size,title", L"-f", L"Music/Rock", kCopper},
            0,
            L"{\"name\":\"Copper Sky.ogg\",\"path\":\"Music/Rock/Copper Sky.ogg\",\"duration\":0.2,\"size\":2754,"
            L"\"title\":\"Copper Sky\"}\n",
            Match::Exact,
            L""},
        // A folder named as a device is that folder; the device's namespace is refused before anything opens.
        Row{"FolderNamedAsADevice", {L"-f", L"com5", kCopper}, 0, L"com5/Copper Sky.ogg\n", Match::Lines, L""},
        Row{"DeviceNamespace",
            {L"-f", L"\\\\.\\COM5", kCopper},
            2,
            L"",
            Match::Exact,
            L"\\\\.\\COM5 names a device, not a folder"}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.typed); });

// Run directly, kxsearch.exe takes Windows paths: com5 in a path is the folder, never the device.
TEST_F(KxSearchFdHabits, WindowsPathsReachAFolderNamedAsADevice)
{
    ChildOptions child;
    child.folder = g_tree.wstring();
    // The absolute path with forward slashes, a second way to write the same folder. The loop also
    // gives the bare name in capitals, which Windows matches to com5 without regard to case and
    // which is resolved from the child's folder.
    std::wstring forward = (g_tree / L"com5").wstring();
    std::replace(forward.begin(), forward.end(), L'\\', L'/');
    for (const std::wstring& folder : {std::wstring(L"COM5"), forward}) {
        const KxSearchRun run = RunKxSearch({L"-f", folder, kCopper}, child);
        EXPECT_EQ(0, run.exitCode) << folder << run.err;
        // Only the end of the line is checked, since the folder in front of it is written
        // differently in the two runs.
        EXPECT_NE(std::wstring::npos, run.out.find(L"Copper Sky.ogg\n")) << folder << run.out;
    }
    for (const wchar_t* device : {L"\\\\.\\COM5", L"//./COM5", L"\\\\?\\GLOBALROOT\\Device\\Serial0"}) {
        const KxSearchRun run = RunKxSearch({L"-f", device, kCopper}, child);
        EXPECT_EQ(2, run.exitCode) << device;
        EXPECT_NE(std::wstring::npos, run.err.find(L"names a device, not a folder")) << run.err;
    }
}

// On a terminal, control characters in names are shown escaped and paths
// coloured by LS_COLORS; anywhere else the bytes stay exact.
TEST_F(KxSearchFdHabits, OnATerminalNamesAreEscapedAndColoured)
{
    const std::wstring odd = LinuxPathOf(OddNamesFolder());
    const struct
    {
        const char* typed;
        std::vector<std::wstring> args;
        std::vector<std::wstring> environment;
        // has must appear in the terminal's output and hasNot must not. In the osc case the text
        // \x1b spelled out in four characters is wanted, and the escape byte followed by ]0; is
        // ruled out, as a terminal would obey it.
        std::string has;
        std::string hasNot;
    } cases[] = {
        {"osc", {L"--color", L"never", L"-f", odd, L"name contains osc"}, {}, "/osc\\x1b]0;x\\x07.ogg", "\x1b]0;"},
        {"newline", {L"--color", L"never", L"-f", odd, L"name contains new"}, {}, "/new\\nline.ogg", "new\n"},
        {"long",
         {L"--format", L"long", L"--fields", L"title", L"-f", odd, L"name contains osc"},
         {},
         "osc\\x1b]0;x\\x07.ogg",
         "\x1b]0;"},
        {"colours",
         {L"-f", LinuxPathOf(g_tree / L"Music" / L"Rock"), kCopper},
         {L"LS_COLORS=di=01;32:*.ogg=01;35"},
         "\x1b[01;32m" + ToUtf8(LinuxPathOf(g_tree / L"Music" / L"Rock")) + "/\x1b[0m\x1b[01;35mCopper Sky.ogg\x1b[0m",
         ""},
        {"NO_COLOR",
         {L"-f", LinuxPathOf(g_tree / L"Music" / L"Rock"), kCopper},
         {L"NO_COLOR=1"},
         "Copper Sky.ogg",
         "\x1b[01;"},
        // A message that names a file, on standard error's terminal.
        {"message", {L"-f", odd + L"/osc\x1b]0;x\x07.ogg", kCopper}, {}, "/osc\\x1b]0;x\\x07.ogg is a file", "\x1b]0;"},
    };
    for (const auto& c : cases) {
        const KxSearchRun run = RunKxSearchOnTerminal(c.args, L"terminal", c.environment);
        // The message case gives a file where a folder belongs, so it is refused with 2; the
        // others find something and give 0. strcmp compares the text, where == would compare
        // pointers.
        EXPECT_EQ(std::strcmp(c.typed, "message") == 0 ? 2 : 0, run.exitCode) << c.typed << ": " << run.err;
        EXPECT_NE(std::string::npos, run.outBytes.find(c.has)) << c.typed << ": " << run.outBytes;
        // An empty string is found in any output, so a case without a forbidden text has to skip
        // this check or it would fail every time.
        if (!c.hasNot.empty())
            EXPECT_EQ(std::string::npos, run.outBytes.find(c.hasNot)) << c.typed << ": " << run.outBytes;
    }
}

// A pipe gets no colour unless --color always asks for it, and the exact name.
TEST_F(KxSearchFdHabits, APipeGetsColourOnlyWhenAskedAndTheExactBytes)
{
    // Set in this process before both runs, so that the plain run shows that LS_COLORS alone
    // brings no colour to a pipe. It is removed after the runs and before the checks, so later
    // tests don't see it.
    ASSERT_TRUE(::SetEnvironmentVariableW(L"LS_COLORS", L"*.ogg=01;35"));
    const std::wstring odd = LinuxPathOf(OddNamesFolder());
    const KxSearchRun plain = RunKxSearch({L"--unix-paths", L"-f", odd, L"name contains osc"});
    const KxSearchRun asked =
        RunKxSearch({L"--unix-paths", L"--color", L"always", L"-f", LinuxPathOf(g_tree / L"com5"), kCopper});
    ::SetEnvironmentVariableW(L"LS_COLORS", nullptr);
    // The whole output is compared, with the real escape and bell bytes in the name: a program
    // reading the pipe needs the name as it is to open the file.
    EXPECT_EQ(ToUtf8(odd) + "/osc\x1b]0;x\x07.ogg\n", plain.outBytes);
    // The colour 01;35 is the one LS_COLORS gives for *.ogg, and the reset comes before the
    // newline, so the colour doesn't run into the next line.
    EXPECT_NE(std::string::npos, asked.outBytes.find("\x1b[01;35mCopper Sky.ogg\x1b[0m\n")) << asked.outBytes;
}

} // namespace
