// What a query means where the plug-in's comparisons alone would answer
// wrongly without a word, end to end through kxsearch over files made here:
// "not" and files without the tag, one of several values, durations near the
// units' ends, the ends of names, the path, whole words, ranges, the forms of
// other tools, words that are no property, either Unicode form, relative dates.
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

void AppendBigEndian(std::string* bytes, uint64_t value, int count)
{
    for (int index = count - 1; index >= 0; --index) bytes->push_back(static_cast<char>((value >> (8 * index)) & 0xFF));
}

void AppendLittle32(std::string* bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) bytes->push_back(static_cast<char>((value >> shift) & 0xFF));
}

// A FLAC of exactly milliseconds at 8 kHz (no audio frames: the length is the stream info's sample count),
// with a Vorbis comment of fields ("ARTIST=..."), repeated where a tag has several values.
std::string Flac(uint32_t milliseconds, const std::vector<std::string>& fields)
{
    constexpr uint64_t kRate = 8000;
    std::string info;
    AppendBigEndian(&info, 4096, 2); // block sizes
    AppendBigEndian(&info, 4096, 2);
    AppendBigEndian(&info, 0, 3); // frame sizes unknown
    AppendBigEndian(&info, 0, 3);
    // 20 bits of rate, 3 of channels less one, 5 of bits per sample less one, 36 of samples.
    AppendBigEndian(&info, (kRate << 44) | (15ull << 36) | (kRate * milliseconds / 1000), 8);
    info.append(16, '\0'); // no MD5
    std::string comment;
    AppendLittle32(&comment, 4);
    comment += "test";
    AppendLittle32(&comment, static_cast<uint32_t>(fields.size()));
    for (const std::string& field : fields) {
        AppendLittle32(&comment, static_cast<uint32_t>(field.size()));
        comment += field;
    }
    std::string file = "fLaC";
    file.push_back('\0'); // stream info, not the last block
    AppendBigEndian(&file, info.size(), 3);
    file += info;
    file.push_back('\x84'); // the last block, a Vorbis comment
    AppendBigEndian(&file, comment.size(), 3);
    return file + comment;
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::FILE* out = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(nullptr, out) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

// The decomposed forms (as a Mac writes names and some taggers tags) print as the composed ones.
const wchar_t kStarDecomposed[] = L"Stara\u0301lfur.flac";
const wchar_t kSigurComposed[] = L"Sigur R\u00f3s.flac";

class KxSearchQueryMeaning : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = fs::temp_directory_path() / (L"kxsearch-meaning-" + std::to_wstring(::GetCurrentProcessId()));
        fs::remove_all(s_folder);
        fs::create_directories(s_folder / L"Radiohead" / L"OK Computer (1997)");
        WriteFile(s_folder / L"trio.flac",
                  Flac(210000, {"TITLE=Get Lucky", "ARTIST=Daft Punk", "ARTIST=Pharrell Williams",
                                "ARTIST=Nile Rodgers", "GENRE=Electronic", "GENRE=Art Pop", "DATE=2013"}));
        WriteFile(s_folder / L"untagged.flac", Flac(3735000, {}));
        WriteFile(s_folder / kStarDecomposed, Flac(180000, {"ARTIST=Sigur Ro\u0301s"}));
        WriteFile(s_folder / kSigurComposed, Flac(359000, {"ARTIST=Sigur R\u00f3s", "DATE=1997"}));
        WriteFile(s_folder / L"Alive.flac",
                  Flac(300500, {"TITLE=Alive", "ARTIST=P!nk", "GENRE=Pop", "DATE=1999-07-14T10:20"}));
        WriteFile(s_folder / L"Leeds.flac", Flac(179000, {"TITLE=Live at Leeds", "GENRE=Rock", "DATE=1999"}));
        WriteFile(s_folder / L"notes.mp3", "not audio\n");
        WriteFile(s_folder / L"song.mp3.part", "half a download\n");
        WriteFile(s_folder / L"Radiohead" / L"OK Computer (1997)" / L"cover.jpg", "not a picture\n");
    }

    static void TearDownTestSuite() { fs::remove_all(s_folder); }

    static fs::path s_folder;
};

fs::path KxSearchQueryMeaning::s_folder;

struct MeaningRow
{
    std::vector<std::wstring> query; // the arguments after -f FOLDER
    Files found;                     // names, sorted; "*" alone: every file
    int exitCode;
    const wchar_t* errHas; // a part of standard error, or null for none at all
};

const std::wstring kDecomposed = kStarDecomposed;
const std::wstring kComposed = kSigurComposed;
const Files kEveryFile = {L"Alive.flac", L"Leeds.flac",    kComposed,    kDecomposed,     L"cover.jpg",
                          L"notes.mp3",  L"song.mp3.part", L"trio.flac", L"untagged.flac"};

Files Without(Files files, const std::vector<std::wstring>& left)
{
    for (const std::wstring& name : left) files.erase(std::remove(files.begin(), files.end(), name), files.end());
    return files;
}

TEST_F(KxSearchQueryMeaning, EachQueryFindsWhatItSaysOrIsRefused)
{
    const MeaningRow rows[] = {
        // not finds what its operand does not, files without the tag included; != needs the tag.
        {{L"not artist:sigur"}, Without(kEveryFile, {kComposed, kDecomposed}), 0, nullptr},
        {{L"not has genre"}, Without(kEveryFile, {L"Alive.flac", L"Leeds.flac", L"trio.flac"}), 0, nullptr},
        {{L"not live"}, Without(kEveryFile, {L"Alive.flac", L"Leeds.flac"}), 0, nullptr},
        {{L"artist != \"Nile Rodgers\""}, {L"Alive.flac", kComposed, kDecomposed}, 0, nullptr},
        // A refinement narrows the wider results of the step before it, and is checked too.
        {{L"name:.flac", L"-r", L"not has genre"}, {kComposed, kDecomposed, L"untagged.flac"}, 0, nullptr},
        // = is one of the several values.
        {{L"artist = \"nile rodgers\" and genre = electronic"}, {L"trio.flac"}, 0, nullptr},
        // Durations order as quantities; = keeps the span shown.
        {{L"duration > 3m"}, {L"Alive.flac", kComposed, L"trio.flac", L"untagged.flac"}, 0, nullptr},
        {{L"duration > 1h"}, {L"untagged.flac"}, 0, nullptr},
        {{L"duration <= 5m"}, {L"Leeds.flac", kDecomposed, L"trio.flac"}, 0, nullptr},
        {{L"duration = 3:00"}, {kDecomposed}, 0, nullptr},
        // A date keeps its period: a 1999 tag does not end before June, nor begin after it.
        {{L"not date < 1999-06"}, Without(kEveryFile, {kComposed}), 0, nullptr},
        {{L"date >= 1999-06"}, {L"Alive.flac", L"trio.flac"}, 0, nullptr},
        // Ends of names, extensions, paths and whole words.
        {{L"name = \"*.mp3\""}, {L"notes.mp3"}, 0, nullptr},
        {{L"ext:mp3 or ext = JPG"}, {L"cover.jpg", L"notes.mp3"}, 0, nullptr},
        {{L"ext = mp3.part"}, {}, 2, L"write name = \"*.mp3.part\""},
        {{L"path contains radiohead"}, {L"cover.jpg"}, 0, nullptr},
        {{L"title containsWord live"}, {L"Leeds.flac"}, 0, nullptr},
        {{L"title containsWord live*"}, {}, 1, L"\"live*\" is looked for as written"},
        // Ranges, both ends included, either open.
        {{L"duration:3m..5m"}, {kDecomposed, L"trio.flac"}, 0, nullptr},
        {{L"year:..1998 or date = 2000.."}, {kComposed, L"trio.flac"}, 0, nullptr},
        // Ends written the wrong way round, or more than two, would find nothing without a word.
        {{L"size:10MB..1k"}, {}, 2, L"holds nothing: its lower end comes first, as in size:1k..10MB"},
        {{L"duration:1..5..7"}, {}, 2, L"expected one \"..\" in a range"},
        // The forms of other tools and words that are no property are refused with the form to write.
        {{L"title::android"}, {}, 2, L"write title:android"},
        {{L"^artist:radiohead"}, {}, 2, L"write -artist:radiohead"},
        {{L"artist:radiohead,bjork"}, {}, 2, L"write artist:radiohead or artist:bjork"},
        {{L"has lenght"}, {}, 2, L"unknown property \"lenght\" after \"has\": did you mean \"duration\"?"},
        {{L"length > 3m"}, {}, 2, L"unknown property \"length\": did you mean \"duration\"?"},
        // A name far from every known one is offered as the tag field it may be.
        {{L"has mood"}, {}, 2, L"unknown property \"mood\" after \"has\": did you mean \"tag.mood\"?"},
        // A ! inside a word is a letter, and a time after a day is part of the date.
        {{L"artist:P!nk"}, {L"Alive.flac"}, 0, nullptr},
        {{L"date = 1999-07-14 10:20"}, {L"Alive.flac"}, 0, nullptr},
        // Either Unicode form finds both, in tags and in names.
        {{L"artist:\"Sigur R\u00f3s\""}, {kComposed, kDecomposed}, 0, nullptr},
        {{L"name:Star\u00e1lfur"}, {kDecomposed}, 0, nullptr},
        // Dates relative to now.
        {{L"modified > 1day and modified = today"}, kEveryFile, 0, nullptr},
        {{L"modified < 1day or modified = yesterday"}, {}, 1, nullptr},
        {{L"modified = 2weeks"}, {}, 2, L"names one moment"},
        {{L"modified > 2weeks ago"}, {}, 2, L"an age already counts back from now"},
        {{L"modified > 2 weeks"}, {}, 2, L"as in \"2weeks\", found \"weeks\" apart"},
    };
    for (const MeaningRow& row : rows) {
        std::wstring typed;
        for (const std::wstring& arg : row.query) typed += L"[" + arg + L"]";
        SCOPED_TRACE(typed);
        std::vector<std::wstring> args{L"-f", s_folder.wstring()};
        args.insert(args.end(), row.query.begin(), row.query.end());
        const KxSearchRun run = RunKxSearch(args);
        EXPECT_EQ(row.exitCode, run.exitCode) << run.err;
        Files names;
        for (const std::wstring& line : run.OutLines()) names.push_back(fs::path(line).filename().wstring());
        std::sort(names.begin(), names.end());
        Files expected = row.found;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, names);
        if (row.errHas == nullptr) EXPECT_EQ(L"", run.err);
        else EXPECT_NE(std::wstring::npos, run.err.find(row.errHas)) << run.err;
    }
}

} // namespace
