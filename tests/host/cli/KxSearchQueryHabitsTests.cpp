// The ways people type queries, end to end through kxsearch over files made
// here: negation and what it does with files that lack the property, a query
// given as several arguments, durations compared as they are shown, bare words
// that find file names, stars and single quotes.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include "KxSearchProcess.h"

namespace fs = std::filesystem;

namespace {

using Files = std::vector<std::wstring>;

void Append32(std::string* bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) bytes->push_back(static_cast<char>((value >> shift) & 0xFF));
}

void AppendChunk(std::string* bytes, const char* id, const std::string& body)
{
    bytes->append(id, 4);
    Append32(bytes, static_cast<uint32_t>(body.size()));
    *bytes += body;
    if (body.size() % 2 != 0) bytes->push_back('\0');
}

struct WaveTags
{
    const char* title;
    const char* artist;
    const char* genre; // null: no genre tag
};

// 8 kHz, 8-bit mono PCM of exactly milliseconds, with a RIFF INFO tag.
std::string Wave(uint32_t milliseconds, const WaveTags& tags)
{
    std::string format;
    Append32(&format, 0x00010001); // PCM, one channel
    Append32(&format, 8000);       // samples per second
    Append32(&format, 8000);       // bytes per second
    Append32(&format, 0x00080001); // block of one byte, 8 bits per sample
    std::string info = "INFO";
    const auto text = [&](const char* id, const char* value) {
        if (value != nullptr) AppendChunk(&info, id, std::string(value) + '\0');
    };
    text("INAM", tags.title);
    text("IART", tags.artist);
    text("IGNR", tags.genre);
    std::string body = "WAVE";
    AppendChunk(&body, "fmt ", format);
    AppendChunk(&body, "LIST", info);
    AppendChunk(&body, "data", std::string(milliseconds * 8, '\x80'));
    std::string file;
    AppendChunk(&file, "RIFF", body);
    return file;
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::FILE* out = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(nullptr, out) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

class KxSearchQueryHabits : public ::testing::Test
{
protected:
    // four.wav lasts 4.250 s and shows as 0:04.250, even.wav 4.000 s (0:04); plain.wav has no genre.
    static void SetUpTestSuite()
    {
        s_folder = fs::temp_directory_path() / (L"kxsearch-habits-" + std::to_wstring(::GetCurrentProcessId()));
        fs::remove_all(s_folder);
        fs::create_directories(s_folder);
        WriteFile(s_folder / L"four.wav", Wave(4250, {"Four Winds", "Quinn", "Rock"}));
        WriteFile(s_folder / L"even.wav", Wave(4000, {"Even Four", "Mira", "Jazz"}));
        WriteFile(s_folder / L"plain.wav", Wave(2000, {"Plain Song", "Quinn", nullptr}));
        WriteFile(s_folder / L"Track 1.wav", Wave(1000, {"Live at Home", nullptr, "Folk"}));
        WriteFile(s_folder / L"notes.txt", "shopping list\n");
        WriteFile(s_folder / L"set.flac.txt", "a list of flac files\n");
    }

    static void TearDownTestSuite() { fs::remove_all(s_folder); }

    static KxSearchRun Search(const std::vector<std::wstring>& args)
    {
        std::vector<std::wstring> all{L"-f", s_folder.wstring()};
        all.insert(all.end(), args.begin(), args.end());
        return RunKxSearch(all);
    }

    // The names of the files found, sorted.
    static Files Names(const KxSearchRun& run)
    {
        Files names;
        for (const std::wstring& line : run.OutLines()) names.push_back(fs::path(line).filename().wstring());
        std::sort(names.begin(), names.end());
        return names;
    }

    static fs::path s_folder;
};

fs::path KxSearchQueryHabits::s_folder;

struct HabitRow
{
    std::vector<std::wstring> query; // the arguments after -f FOLDER
    Files found;
    int exitCode;
    const wchar_t* errHas; // a part of standard error, or null for none at all
};

TEST_F(KxSearchQueryHabits, EachWayOfTypingGivesTheMeantFilesOrARefusal)
{
    const HabitRow rows[] = {
        // Negation finds every file its operand does not, files without the property included: plain.wav
        // and the texts have no genre; != stays the comparison, which needs the value.
        {{L"not genre = rock"}, {L"Track 1.wav", L"even.wav", L"notes.txt", L"plain.wav", L"set.flac.txt"}, 0, nullptr},
        {{L"genre != rock"}, {L"Track 1.wav", L"even.wav"}, 0, nullptr},
        {{L"!(genre = rock)"}, {L"Track 1.wav", L"even.wav", L"notes.txt", L"plain.wav", L"set.flac.txt"}, 0, nullptr},
        {{L"not (genre = rock or artist contains quinn)"},
         {L"Track 1.wav", L"even.wav", L"notes.txt", L"set.flac.txt"},
         0,
         nullptr},
        {{L"four -artist:quinn"}, {L"even.wav"}, 0, nullptr},
        {{L"not quinn"}, {L"Track 1.wav", L"even.wav", L"notes.txt", L"set.flac.txt"}, 0, nullptr},
        {{L"not has genre"}, {L"notes.txt", L"plain.wav", L"set.flac.txt"}, 0, nullptr},
        {{L"genre = rock && artist:quinn"}, {}, 2, L"\"&&\" joins nothing here: write \"and\""},
        {{L"genre = rock || genre = jazz"}, {}, 2, L"\"||\" joins nothing here: write \"or\""},
        {{L"title not four"}, {}, 2, L"\"not\" stands before what it negates"},
        // Several arguments are one token each, as the shell hands them over.
        {{L"title", L"=", L"Even Four"}, {L"even.wav"}, 0, nullptr},
        {{L"not", L"genre", L"=", L"rock"},
         {L"Track 1.wav", L"even.wav", L"notes.txt", L"plain.wav", L"set.flac.txt"},
         0,
         nullptr},
        {{L"artist:quinn", L"Four Winds"}, {L"four.wav"}, 0, nullptr},
        // Words left unquoted after = are a comparison with the first and search terms: said, and searched.
        {{L"title", L"=", L"Even", L"Four"},
         {},
         1,
         L"\"Four\" is a search term of its own, joined with \"and\": to compare with the words together, quote "
         L"them, as in title = \"Even Four\""},
        // One comparison in shell quotes among several arguments is one text, so it is said what it became.
        {{L"genre = rock", L"artist:quinn"}, {}, 1, L"\"genre = rock\" is looked for as a text, since it is quoted"},
        // A duration names a span at its own precision: both files show as 0:04.
        {{L"duration = 0:04"}, {L"even.wav", L"four.wav"}, 0, nullptr},
        {{L"duration = 4"}, {L"even.wav", L"four.wav"}, 0, nullptr},
        {{L"duration = 4.25s"}, {L"four.wav"}, 0, nullptr},
        {{L"duration = 0:04.250"}, {L"four.wav"}, 0, nullptr},
        {{L"duration > 0:02"}, {L"even.wav", L"four.wav"}, 0, nullptr},
        {{L"duration <= 0:02"}, {L"Track 1.wav", L"plain.wav"}, 0, nullptr},
        // A bare word finds the names of every file, media or not; tags: searches the tags alone.
        {{L"notes"}, {L"notes.txt"}, 0, nullptr},
        {{L"tags:notes"}, {}, 1, nullptr},
        {{L"txt"}, {L"notes.txt", L"set.flac.txt"}, 0, nullptr},
        {{L"tags:four"}, {L"even.wav", L"four.wav"}, 0, nullptr},
        // Stars: dropped where contains looks anywhere, three patterns on name, a warning elsewhere.
        {{L"title contains four*"}, {L"even.wav", L"four.wav"}, 0, nullptr},
        {{L"name = Track*"}, {L"Track 1.wav"}, 0, nullptr},
        {{L"name = *our*"}, {L"four.wav"}, 0, nullptr},
        {{L"name = \"*.txt\""}, {L"notes.txt", L"set.flac.txt"}, 0, nullptr},
        {{L"*.flac"}, {L"set.flac.txt"}, 0, L"for the end only, write name = \"*.flac\""},
        {{L"artist = 'Quinn'"}, {}, 1, L"\"'Quinn'\" starts with a single quote, which quotes nothing"},
        {{L"duration < 3min"}, {L"Track 1.wav", L"even.wav", L"four.wav", L"plain.wav"}, 0, nullptr},
        {{L"title = Four*"},
         {},
         1,
         L"kxsearch: warning: query: position 9: \"Four*\" is looked for as written: * and ? are no wildcards "
         L"(contains finds a text anywhere, as in title contains \"Four\")"},
    };
    for (const HabitRow& row : rows) {
        std::wstring typed;
        for (const std::wstring& arg : row.query) typed += L"[" + arg + L"]";
        SCOPED_TRACE(typed);
        const KxSearchRun run = Search(row.query);
        EXPECT_EQ(row.exitCode, run.exitCode) << run.err;
        EXPECT_EQ(row.found, Names(run));
        if (row.errHas == nullptr) EXPECT_EQ(L"", run.err);
        else EXPECT_NE(std::wstring::npos, run.err.find(row.errHas)) << run.err;
    }
}

// long shows the milliseconds that decide a duration's comparison; json the
// seconds as a number, with those milliseconds, for jq to sum and sort.
TEST_F(KxSearchQueryHabits, LongAndJsonShowTheMilliseconds)
{
    const KxSearchRun longRun = Search({L"--format", L"long", L"--fields", L"duration", L"name:four.wav"});
    EXPECT_EQ(0, longRun.exitCode) << longRun.err;
    EXPECT_NE(std::wstring::npos, longRun.out.find(L"four.wav\t0:04.250\n")) << longRun.out;
    const struct
    {
        const wchar_t* name;
        const wchar_t* json;
    } cases[] = {{L"name:even.wav", L"\"duration\":4,\"size\":"}, {L"name:four.wav", L"\"duration\":4.25,\"size\":"}};
    for (const auto& c : cases) {
        const KxSearchRun jsonRun = Search({L"--format", L"json", L"--fields", L"duration,size,title", c.name});
        EXPECT_EQ(0, jsonRun.exitCode) << jsonRun.err;
        EXPECT_NE(std::wstring::npos, jsonRun.out.find(c.json)) << jsonRun.out;
    }
}

} // namespace
