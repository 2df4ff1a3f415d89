// kxsearch.exe over a copy of the sample library, through the registered
// plug-in, exactly as a user runs it.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <filesystem>
#include "KxSearchFixture.h"
#include "KxSearchProcess.h"
#include "UnixPaths.h"

namespace fs = std::filesystem;

namespace {

const fs::path& g_library = LibraryCopy();

// The found files relative to the library, with forward slashes, sorted.
std::vector<std::wstring> RelativePaths(const KxSearchRun& run)
{
    const std::wstring root = g_library.wstring() + L"\\";
    std::vector<std::wstring> found;
    for (std::wstring line : run.OutLines()) {
        if (line.compare(0, root.size(), root) == 0) line.erase(0, root.size());
        std::replace(line.begin(), line.end(), L'\\', L'/');
        found.push_back(line);
    }
    std::sort(found.begin(), found.end());
    return found;
}

KxSearchRun Search(std::vector<std::wstring> args)
{
    args.insert(args.begin(), {L"-f", g_library.wstring()});
    return RunKxSearch(args);
}

std::vector<std::wstring> Found(const std::vector<std::wstring>& args)
{
    const KxSearchRun run = Search(args);
    EXPECT_EQ(run.out.empty() ? 1 : 0, run.exitCode) << run.err;
    return RelativePaths(run);
}

using Files = std::vector<std::wstring>;

struct FieldCase
{
    const wchar_t* query;
    const wchar_t* file;
};

class EveryFormatTest : public ::testing::TestWithParam<FieldCase>
{};

TEST_P(EveryFormatTest, TitleArtistAndAlbumAreFound)
{
    EXPECT_EQ(Files{GetParam().file}, Found({GetParam().query}));
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryFormatTest,
                         ::testing::Values(FieldCase{L"title contains \"ночи\"", L"World/Belye Nochi.mp3"},
                                           FieldCase{L"artist contains \"Волга\"", L"World/Belye Nochi.mp3"},
                                           FieldCase{L"album contains \"Северный\"", L"World/Belye Nochi.mp3"},
                                           FieldCase{L"title contains \"Καλημέρα\"", L"World/Kalimera.flac"},
                                           FieldCase{L"artist contains \"Παππάς\"", L"World/Kalimera.flac"},
                                           FieldCase{L"album contains \"Γαλάζιος\"", L"World/Kalimera.flac"},
                                           FieldCase{L"title contains \"Rivals\"", L"Rock/Duet of Rivals.ogg"},
                                           FieldCase{L"artist contains \"Varga\"", L"Rock/Duet of Rivals.ogg"},
                                           FieldCase{L"album contains \"Crossfire\"", L"Rock/Duet of Rivals.ogg"},
                                           FieldCase{L"title contains \"夜明け\"", L"World/Yoake.opus"},
                                           FieldCase{L"artist contains \"青木\"", L"World/Yoake.opus"},
                                           FieldCase{L"album contains \"春の風\"", L"World/Yoake.opus"},
                                           FieldCase{L"title contains \"Αθήνα\"", L"World/Athina.m4a"},
                                           FieldCase{L"artist contains \"Σταύρου\"", L"World/Athina.m4a"},
                                           FieldCase{L"album contains \"Αστέρια\"", L"World/Athina.m4a"},
                                           FieldCase{L"title contains \"Песня\"", L"World/Dorogi.wma"},
                                           FieldCase{L"artist contains \"Орлов\"", L"World/Dorogi.wma"},
                                           FieldCase{L"album contains \"Дороги\"", L"World/Dorogi.wma"},
                                           FieldCase{L"title contains \"Desert\"", L"World/Desert Wind.wav"},
                                           FieldCase{L"artist contains \"Sahara\"", L"World/Desert Wind.wav"},
                                           FieldCase{L"album contains \"Dune\"", L"World/Desert Wind.wav"}));

TEST(KxSearchTest, DefaultFieldsFindWordsOfAlbumAndComment)
{
    EXPECT_EQ((Files{L"Classical/Baroque/Fugue in Glass.flac", L"Classical/Baroque/Harpsichord Morning.ogg",
                     L"Classical/Baroque/Organ Prelude.wma"}),
              Found({L"cathedral"}));
    EXPECT_EQ(Files{L"Misc/Lullaby.ogg"}, Found({L"bedtime"}));
}

TEST(KxSearchTest, SharpSMatchesDoubleS)
{
    EXPECT_EQ(Files{L"World/Straßenmusik.mp3"}, Found({L"title contains \"STRASSENMUSIK\""}));
    EXPECT_EQ(Files{L"World/Straßenmusik.mp3"}, Found({L"artist contains \"weiss\""}));
    EXPECT_EQ(Files{L"World/Weissbier Walzer.wma"}, Found({L"title contains \"weißbier\""}));
}

TEST(KxSearchTest, HiddenAndSystemEntriesOnlyWhenAsked)
{
    EXPECT_EQ(Files{}, Found({L"title contains \"Whispering\""}));
    EXPECT_EQ(Files{L"Misc/Hidden Track.mp3"}, Found({L"-H", L"title contains \"Whispering\""}));
    EXPECT_EQ(Files{}, Found({L"title contains \"Chime\""}));
    EXPECT_EQ(Files{L"Misc/System Chime.wav"}, Found({L"-S", L"title contains \"Chime\""}));
}

TEST(KxSearchTest, WalkOptions)
{
    EXPECT_EQ(Files{L"Welcome.mp3"}, Found({L"-R", L"name contains \".mp3\""}));
    EXPECT_EQ(Files{L"Classical/Baroque"}, Found({L"-d", L"name = \"Baroque\""}));
    EXPECT_EQ((Files{L"Classical/Baroque", L"Classical/Baroque/Organ Prelude.wma"}),
              Found({L"--flags", L"0x12", L"name contains \"Baroque\" or name contains \"Organ\""}));
}

TEST(KxSearchTest, EveryFileAnswersItsSizeAndTimeMediaOrNot)
{
    // INDEX.md (5544 bytes) is no media file.
    EXPECT_EQ(Files{L"INDEX.md"}, Found({L"KXDS.MetaData.Size > 5000 and name contains \".md\""}));
    EXPECT_EQ(Files{}, Found({L"KXDS.MetaData.Size < 5000 and name contains \".md\""}));
    EXPECT_EQ(Files{L"INDEX.md"}, Found({L"modified > 1990 and name contains \".md\""}));
    EXPECT_EQ(Files{L"Welcome.mp3"}, Found({L"-R", L"KXDS.MetaData.Size = 696"}));
}

TEST(KxSearchTest, RefinementNarrowsWithoutOpeningFilesAgain)
{
    const KxSearchRun run = Search({L"--stats", L"artist contains \"Ingrid\"", L"-r", L"title contains \"Organ\""});
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ(Files{L"Classical/Baroque/Organ Prelude.wma"}, RelativePaths(run));
    EXPECT_NE(std::wstring::npos, run.err.find(L"stats: step=0 results=3 opens=")) << run.err;
    EXPECT_EQ(std::wstring::npos, run.err.find(L"stats: step=0 results=3 opens=0 ")) << run.err;
    EXPECT_NE(std::wstring::npos, run.err.find(L"stats: step=1 results=1 opens=0 ")) << run.err;
}

// The opens of one search, from --stats.
std::wstring OpensOf(const KxSearchRun& run)
{
    const size_t at = run.err.find(L" opens=");
    return at == std::wstring::npos ? L"none" : run.err.substr(at, run.err.find(L' ', at + 1) - at);
}

TEST(KxSearchTest, ValuesComeFromTheMetadataTheSearchRead)
{
    const std::wstring tagQuery = L"title contains \"Rivals\"";
    const KxSearchRun paths = Search({L"--stats", tagQuery});
    EXPECT_EQ(OpensOf(paths), OpensOf(Search({L"--stats", L"--format", L"json", tagQuery})));
    // A name query read nothing: the one result's file is read once for its values.
    EXPECT_EQ(L" opens=1", OpensOf(Search({L"--stats", L"--format", L"long", L"name = \"Duet of Rivals.ogg\""})));
}

TEST(KxSearchTest, TraceLevelReachesThePluginsLogger)
{
    // A folder (-d) opens as no stream: its metadata fails with a warning.
    const std::wstring warning = L"No meta data could be extracted from '" + (g_library / L"Classical").wstring();
    const std::wstring query = L"title contains \"Copper\"";
    EXPECT_EQ(std::wstring::npos, Search({L"-d", query}).err.find(warning));
    const KxSearchRun traced = Search({L"--trace", L"warning", L"-d", query});
    EXPECT_EQ(0, traced.exitCode);
    EXPECT_NE(std::wstring::npos, traced.err.find(warning)) << traced.err;
}

TEST(KxSearchTest, ExitStatusesAndMessages)
{
    KxSearchRun run = Search({L"title contains \"no such title anywhere\""});
    EXPECT_EQ(1, run.exitCode);
    EXPECT_EQ(L"", run.out);

    run = Search({L"title contains"});
    EXPECT_EQ(2, run.exitCode);
    EXPECT_NE(std::wstring::npos, run.err.find(L"position")) << run.err;

    run = Search({L"--refine", L"(title", L"Copper"});
    EXPECT_EQ(2, run.exitCode);
    EXPECT_NE(std::wstring::npos, run.err.find(L"refinement 1")) << run.err;
    EXPECT_EQ(L"", run.out);

    run = RunKxSearch({L"--bogus", L"x"});
    EXPECT_EQ(2, run.exitCode);
    EXPECT_NE(std::wstring::npos, run.err.find(L"--bogus")) << run.err;

    run = RunKxSearch({L"-Q", (g_library / L"no-such-query.txt").wstring()});
    EXPECT_EQ(2, run.exitCode);
    EXPECT_NE(std::wstring::npos, run.err.find(L"no-such-query.txt")) << run.err;
}

TEST(KxSearchTest, PluginMissingFromThePluginRegistrySaysHowToRegisterIt)
{
    // Outside the clone (an install, the release archive) the DLLs lie beside the program.
    const fs::path installed = g_library.parent_path() / L"installed";
    fs::create_directories(installed);
    for (const wchar_t* file : {KXSEARCH_EXE, KXSEARCH_HOST_DLL, KXSEARCH_PLUGIN_DLL}) {
        const fs::path from(FromUnixPath(file));
        fs::copy_file(from, installed / from.filename(), fs::copy_options::overwrite_existing);
    }
    ASSERT_EQ(0, RunCommandLine(L"regsvr32.exe /s /n /u /i " + PluginArgument()).exitCode);
    const KxSearchRun inClone = Search({L"Copper"});
    const KxSearchRun outside = RunCommandLine(QuoteArgument((installed / L"kxsearch.exe").wstring()) + L" -f " +
                                               QuoteArgument(g_library.wstring()) + L" Copper");
    ASSERT_EQ(0, RunCommandLine(L"regsvr32.exe /s /n /i " + PluginArgument()).exitCode);
    EXPECT_EQ(2, inClone.exitCode);
    EXPECT_NE(std::wstring::npos, inClone.err.find(L"scripts/wine regsvr32 /s /n /i KXSearchPluginFileSystem.dll"))
        << inClone.err;
    EXPECT_EQ(2, outside.exitCode);
    const std::wstring dll = L"\"" + (installed / L"KXSearchPluginFileSystem.dll").wstring() + L"\"";
    EXPECT_NE(std::wstring::npos,
              outside.err.find(L"register it with: regsvr32 /s \"" + (installed / L"KXSearchHost.dll").wstring() +
                               L"\" && regsvr32 /s " + dll + L" && regsvr32 /s /n /i " + dll))
        << outside.err;
    EXPECT_EQ(std::wstring::npos, outside.err.find(L"scripts/wine")) << outside.err;
}

TEST(KxSearchTest, QueryFromAFile)
{
    const fs::path file = g_library / L"query.txt";
    {
        // UTF-8 with a byte order mark and a line end, as editors save it.
        std::FILE* out = _wfopen(file.c_str(), L"wb");
        ASSERT_NE(nullptr, out);
        std::fputs(
            "\xEF\xBB\xBFtitle contains \"\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1\"\r\n", out);
        std::fclose(out);
    }
    const KxSearchRun run = Search({L"-Q", file.wstring()});
    fs::remove(file);
    EXPECT_EQ(Files{L"World/Kalimera.flac"}, RelativePaths(run)) << run.err;
}

// The program names no folder of the build machine: without -f and without a
// folder from the launcher, it searches where it runs.
TEST(KxSearchTest, CurrentFolderIsTheDefault)
{
    ChildOptions inLibrary;
    inLibrary.folder = (g_library / L"Rock").wstring();
    const KxSearchRun run = RunKxSearch({L"title contains \"Copper\""}, inLibrary);
    EXPECT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ(inLibrary.folder + L"\\Copper Sky.ogg\n", run.out);
}

} // namespace
