// Hostile trees end to end, through --unix-paths as scripts/kxsearch runs it:
// the walk stays in its folders, no device is opened, names Windows forbids
// are found by name and by tags, a folder too deep to be listed is named, and
// two names that Wine reads alike are both seen. The trees are made by the
// Linux shell, which can spell every name.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <filesystem>
#include "KxSearchFixture.h"
#include "KxSearchProcess.h"
#include "OutputStream.h"

namespace fs = std::filesystem;

namespace {

// names/: a copy of one tagged file under each name below, and a folder of
// each odd folder name holding in.ogg. Reserved names, trailing dots and
// spaces, the characters Windows forbids, a backslash and control characters
// (in a name that is its own short name, and in one whose short name Wine
// makes with the character kept).
const char* const kOddFiles[] = {
    "aux.flac", "com1.ogg", "con",   "nul.mp3", "x.",    "sp ",   "lt<x",     "gt>x",           "pipe|x",         "q?x",
    "st*r",     "dq\"x",    "col:x", "back\\x", "cr\rx", "lf\nx", "esc\x1bx", "cr\rlonger.ogg", "tab\tlonger.ogg"};
const char* const kOddFolders[] = {"dir.", "d?x", "dst*r", "dlf\nx", "nul"};
// deep/: a chain of folders with 200-character names, a tagged file in each,
// past the 4,096 bytes that a Linux path can have.
constexpr int kDeepLevels = 24;
const std::string kDeepName(200, 'n');

fs::path g_root;
std::string g_rootLinux;

std::string Quoted(const std::string& name)
{
    std::string quoted = "'";
    for (const char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The script runs in g_root with $1 the tagged file (title "Copper Sky") and
// $2 another ("Duet of Rivals"); it ends by making .made, since the wait for
// a Linux program may end before it does.
void RunShell(const std::string& script)
{
    // The sample library itself: the other fixture's copy may not exist yet.
    const std::wstring tagged = std::wstring(KXSEARCH_SAMPLE_LIBRARY) + L"/Rock/Copper Sky.ogg";
    const std::wstring other = std::wstring(KXSEARCH_SAMPLE_LIBRARY) + L"/Rock/Duet of Rivals.ogg";
    std::error_code ignored;
    fs::remove(g_root / L".made", ignored);
    const std::wstring line =
        L"/bin/sh -c " + QuoteArgument(L"cd \"$0\" && " + FromUtf8ForDisplay(script) + L" && touch .made") + L" " +
        QuoteArgument(LinuxPathOf(g_root)) + L" " + QuoteArgument(tagged) + L" " + QuoteArgument(other);
    RunCommandLine(line);
    for (int waited = 0; waited < 10000 && !fs::exists(g_root / L".made"); ++waited) ::Sleep(1);
    ASSERT_TRUE(fs::exists(g_root / L".made")) << "the Linux shell did not finish";
}

// The short name Wine gives the entry name of folder (in g_root).
std::string ShortNameOf(const std::wstring& folder, const std::wstring& name)
{
    WIN32_FIND_DATAW found{};
    const HANDLE find = ::FindFirstFileW((g_root / folder / L"*").wstring().c_str(), &found);
    std::string shortName;
    if (find == INVALID_HANDLE_VALUE) return shortName;
    do {
        if (name == found.cFileName) shortName = ToUtf8(found.cAlternateFileName);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return shortName;
}

class HostileTreesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        g_root = fs::temp_directory_path() / (L"kxsearch-hostile-" + std::to_wstring(::GetCurrentProcessId()));
        fs::create_directories(g_root);
        g_rootLinux = ToUtf8(LinuxPathOf(g_root));
        std::string script = "mkdir names escape deep collide && cp \"$1\" escape/inside.ogg && ln -s / escape/up";
        for (const char* name : kOddFiles) script += " && cp \"$1\" names/" + Quoted(name);
        for (const char* name : kOddFolders) {
            script += " && mkdir names/" + Quoted(name) + " && cp \"$1\" names/" + Quoted(name) + "/in.ogg";
        }
        // Inside a folder reached by Wine's Linux form.
        script += " && cp \"$1\" " + Quoted(std::string("names/dlf\nx/q?x"));
        // mkdir -p goes past 4,096 bytes; cp stops where the walk does.
        std::string chain = "deep";
        for (int level = 1; level <= kDeepLevels; ++level) chain += "/" + kDeepName;
        script += " && mkdir -p " + chain + " && p=deep && for i in $(seq " + std::to_string(kDeepLevels) +
                  "); do p=$p/" + kDeepName + "; cp \"$1\" $p/f$i.ogg 2>/dev/null; done";
        // Two names that are no UTF-8 and that Wine reads alike.
        script += "; cp \"$1\" \"collide/$(printf '\\300\\257').mp3\" && "
                  "cp \"$1\" \"collide/$(printf '\\355\\240\\200').mp3\"";
        // What is no file at all: each listed with the size 0 (a device node where mknod may be made).
        script += " && mkdir special && mkfifo special/fifo.mp3 && ln -s /dev/zero special/zero.mp3 && "
                  "ln -s /dev/null special/null.ogg && : > special/empty.mp3 && "
                  "(mknod special/dev.mp3 c 1 3 2>/dev/null || ln -s /dev/urandom special/dev.mp3)";
        // Names a backslash makes: one whose short name keeps it, one whose short name does not.
        script += " && mkdir slash && cp \"$1\" 'slash/a\\b.mp3' && mkdir 'slash/dir\\x' && "
                  "cp \"$1\" 'slash/dir\\x/in.ogg' && mkdir shadow && cp \"$1\" 'shadow/a?b.ogg' && "
                  "cp \"$1\" 'shadow/back\\x'";
        // Names of dots, and a trailing dot beside its own name in capitals.
        script += " && mkdir dots && cp \"$1\" dots/.mp3 && cp \"$1\" dots/..mp3 && cp \"$1\" dots/... && "
                  "cp \"$1\" dots/song.mp3. && cp \"$1\" dots/SONG.MP3";
        RunShell(script);
        // Real files named as the short names Wine reaches forbidden names by.
        std::string plant = "true";
        for (const wchar_t* name : {L"a?b.ogg", L"back\\x"}) {
            const std::string shortName = ShortNameOf(L"shadow", name);
            ASSERT_FALSE(shortName.empty()) << "no short name for " << ToUtf8(name);
            plant += " && cp \"$2\" " + Quoted("shadow/" + shortName);
        }
        RunShell(plant);
    }
    void TearDown() override { RunCommandLine(L"/bin/rm -rf " + QuoteArgument(LinuxPathOf(g_root))); }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new HostileTreesEnvironment);

std::vector<std::string> SortedNulSeparated(const std::string& bytes)
{
    std::vector<std::string> found;
    for (size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
        found.push_back(bytes.substr(start, end - start));
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::wstring> Args(const std::string& folder, std::vector<std::wstring> rest)
{
    std::vector<std::wstring> args{L"--unix-paths", L"-0", L"-f", FromUtf8ForDisplay(g_rootLinux + "/" + folder)};
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
}

struct TreeRow
{
    const char* name;
    const char* folder;
    std::vector<std::wstring> args;
    std::vector<std::string> found; // below the folder, every path once
    int exitCode = 0;
    std::vector<std::wstring> said = {}; // each on standard error
};

class HostileTreeTest : public ::testing::TestWithParam<TreeRow>
{};

TEST_P(HostileTreeTest, FindsEachEntryOnceAtItsRealPath)
{
    const TreeRow& row = GetParam();
    const KxSearchRun run = RunKxSearch(Args(row.folder, row.args));
    EXPECT_EQ(row.exitCode, run.exitCode) << run.err;
    for (const std::wstring& part : row.said) EXPECT_NE(std::wstring::npos, run.err.find(part)) << run.err;
    std::vector<std::string> expected;
    for (const std::string& path : row.found) expected.push_back(g_rootLinux + "/" + row.folder + "/" + path);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, SortedNulSeparated(run.outBytes));
}

std::vector<std::string> OddNames()
{
    std::vector<std::string> names(std::begin(kOddFiles), std::end(kOddFiles));
    for (const char* folder : kOddFolders) names.push_back(std::string(folder) + "/in.ogg");
    names.push_back("dlf\nx/q?x");
    return names;
}

const std::wstring kTitle = L"title contains \"Copper\"";
const std::wstring kOtherTitle = L"title contains \"Rivals\"";
const std::wstring kAnyName = L"name doesNotContain \"zzzz\"";

INSTANTIATE_TEST_SUITE_P(
    Rows, HostileTreeTest,
    ::testing::Values(
        // A link to / is no folder of the walk's, followed (-L) or not.
        TreeRow{"LinkToRootLeftAlone", "escape", {kAnyName}, {"inside.ogg"}},
        TreeRow{"LinkToRootNotFollowed", "escape", {L"-L", kAnyName}, {"inside.ogg"}},
        // Devices' names, trailing dots and spaces, forbidden characters: each the file itself.
        TreeRow{"OddNamesByName", "names", {kAnyName}, OddNames()},
        TreeRow{"OddNamesByTags", "names", {kTitle}, OddNames()},
        // A folder given with such a name is searched as it is.
        TreeRow{"FolderEndingInADot", "names/dir.", {kTitle}, {"in.ogg"}},
        TreeRow{"FolderWithAQuestionMark", "names/d?x", {kTitle}, {"in.ogg"}},
        TreeRow{"FolderWithANewline", "names/dlf\nx", {kTitle}, {"in.ogg", "q?x"}},
        TreeRow{"FolderNamedLikeADevice", "names/nul", {kTitle}, {"in.ogg"}},
        // The name is the listed one, whatever spelling the path needs (a star inside a text is looked
        // for as written; at its ends contains drops it).
        TreeRow{"ForbiddenCharactersInTheName",
                "names",
                {L"name contains \"<\" or name contains \"|\" or name contains \"t*r\" or name = \"back\\\\x\""},
                {"lt<x", "pipe|x", "st*r", "back\\x"}},
        // No device, named pipe or socket is opened (a named pipe would block): each is read as the
        // empty entry its listing shows, as an empty file is.
        TreeRow{"SpecialFilesAreNeverOpened",
                "special",
                {L"size = 0"},
                {"dev.mp3", "empty.mp3", "fifo.mp3", "null.ogg", "zero.mp3"}},
        // What no path reaches is named, and the search says so in its exit status.
        TreeRow{"NamesNoPathReachesAreNamed",
                "slash",
                {kTitle},
                {},
                2,
                {L"slash/a\\b.mp3: Wine opens no name that holds a backslash",
                 L"slash/dir\\x: Wine opens no name that holds a backslash"}},
        // A real file named as a forbidden name's short name takes nothing from it: the name is read by
        // its Linux form, or (with a backslash, which that form cannot hold) the file opened is seen
        // not to be the one listed.
        TreeRow{"ShortNamesCannotBeShadowed",
                "shadow",
                {kTitle},
                {"a?b.ogg"},
                2,
                {L"shadow/back\\x: it is no longer the file listed"}},
        // Names of dots are found by their tags; a trailing dot beside the same name in capitals is
        // shown as it is.
        TreeRow{"NamesOfDots", "dots", {L"-H", kTitle}, {"...", "..mp3", ".mp3", "SONG.MP3", "song.mp3."}}),
    [](const ::testing::TestParamInfo<TreeRow>& info) { return std::string(info.param.name); });

// Values shown for a name query are read by kxsearch itself: it too opens no
// device or named pipe (one would block), and shows each as the empty entry it is.
TEST(HostileTreeSpecialTest, ValuesOfSpecialFilesAreReadWithoutOpeningThem)
{
    const KxSearchRun run = RunKxSearch({L"--unix-paths", L"--format", L"long", L"--fields", L"size", L"-f",
                                         FromUtf8ForDisplay(g_rootLinux + "/special"), kAnyName});
    EXPECT_EQ(0, run.exitCode) << run.err;
    size_t lines = 0;
    for (size_t start = 0, end; (end = run.outBytes.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_EQ("\t0", run.outBytes.substr(end - 2, 2)) << run.outBytes;
        ++lines;
    }
    EXPECT_EQ(5u, lines) << run.outBytes;
}

// The real files named as short names are found as themselves, by their own tags.
TEST(HostileTreeShadowTest, FilesNamedAsShortNamesAreThemselves)
{
    const KxSearchRun run = RunKxSearch(Args("shadow", {kOtherTitle}));
    std::vector<std::string> expected;
    for (const wchar_t* name : {L"a?b.ogg", L"back\\x"}) {
        expected.push_back(g_rootLinux + "/shadow/" + ShortNameOf(L"shadow", name));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, SortedNulSeparated(run.outBytes)) << run.err;
}

// A bind mount of the tree inside itself is named, not walked again.
TEST(HostileTreeLoopTest, ABindMountOfTheTreeInItselfIsNamed)
{
    RunShell("mkdir -p loop/sub/mnt && cp \"$1\" loop/in.ogg && "
             "(mount --bind loop loop/sub/mnt 2>/dev/null && touch .mounted || true)");
    if (!fs::exists(g_root / L".mounted")) GTEST_SKIP() << "no bind mount can be made here";
    const KxSearchRun run = RunKxSearch(Args("loop", {kTitle}));
    RunShell("umount loop/sub/mnt && rm .mounted");
    EXPECT_EQ(2, run.exitCode);
    EXPECT_EQ(std::vector<std::string>{g_rootLinux + "/loop/in.ogg"}, SortedNulSeparated(run.outBytes));
    EXPECT_NE(std::wstring::npos, run.err.find(L"loop/sub/mnt: it leads back to a folder being searched")) << run.err;
}

// Wine reads both names as two U+FFFD and an extension: no path tells them
// apart, so both are seen, under the one path Wine gives (host/README.md).
TEST(HostileTreeCollisionTest, NamesThatWineReadsAlikeAreBothSeen)
{
    const KxSearchRun run =
        RunKxSearch({L"--unix-paths", L"--count", L"-f", FromUtf8ForDisplay(g_rootLinux + "/collide"), kAnyName});
    EXPECT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ("2\n", run.outBytes);
}

// Every file whose Linux path fits in 4,095 bytes is found by its tags; the
// first folder whose path does not fit is named.
TEST(HostileTreeDeepTest, TheFolderThatCannotBeListedIsNamed)
{
    const KxSearchRun run = RunKxSearch(Args("deep", {L"--trace", L"warning", kTitle}));
    std::vector<std::string> expected;
    std::string folder = g_rootLinux + "/deep/" + kDeepName;
    for (int level = 1; folder.size() <= 4095; ++level, folder += "/" + kDeepName) {
        const std::string file = folder + "/f" + std::to_string(level) + ".ogg";
        if (file.size() <= 4095) expected.push_back(file);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, SortedNulSeparated(run.outBytes)) << run.err;
    EXPECT_NE(std::wstring::npos, run.err.find(L"'" + FromUtf8ForDisplay(folder) + L"'")) << run.err;
}

// A folder given whose Linux path is too long says so.
TEST(HostileTreeDeepTest, AFolderTooDeepToOpenIsRefusedWithTheReason)
{
    std::string folder = g_rootLinux + "/deep";
    for (int level = 1; level <= kDeepLevels && folder.size() <= 4095; ++level) folder += "/" + kDeepName;
    const KxSearchRun run = RunKxSearch({L"--unix-paths", L"-f", FromUtf8ForDisplay(folder), kAnyName});
    EXPECT_EQ(2, run.exitCode);
    EXPECT_NE(std::wstring::npos, run.err.find(L": path too long (Wine opens no Linux path of more than 4,095 bytes)"))
        << run.err;
}

} // namespace
