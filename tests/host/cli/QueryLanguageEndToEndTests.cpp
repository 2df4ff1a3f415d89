// The query language through kxsearch over the bundled sample library: the
// answers that only the plug-in can prove right (typed literals, presence,
// terms side by side), its refusals, and the property listing.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "KxSearchProcess.h"
#include "ResultFormat.h"
#include "UnixPaths.h"
#include "host/query/PropertyCatalogue.h"

namespace {

using Files = std::vector<std::wstring>;

const std::wstring& Library()
{
    static const std::wstring library = FromUnixPath(KXSEARCH_SAMPLE_LIBRARY);
    return library;
}

// The library is only read here, so the tracked files are searched in place; git keeps no hidden
// attribute, so the hidden track is found like any other file.
KxSearchRun Search(const std::wstring& query)
{
    return RunKxSearch({L"-f", Library(), query});
}

// The found files relative to the library, with forward slashes, sorted.
Files Found(const std::wstring& query)
{
    const KxSearchRun run = Search(query);
    EXPECT_EQ(run.out.empty() ? 1 : 0, run.exitCode) << run.err;
    std::wstring root = Library() + L"/";
    std::replace(root.begin(), root.end(), L'\\', L'/');
    Files found;
    for (std::wstring line : run.OutLines()) {
        std::replace(line.begin(), line.end(), L'\\', L'/');
        if (line.compare(0, root.size(), root) == 0) line.erase(0, root.size());
        found.push_back(line);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Every media file of the library (all but INDEX.md), or only those with tags (not the untagged two).
Files Media(bool tagged)
{
    Files media;
    for (const std::wstring& file : Found(L"name contains .")) {
        if (file == L"INDEX.md" || (tagged && file.find(L"untagged") != std::wstring::npos)) continue;
        media.push_back(file);
    }
    return media;
}

struct AnswerCase
{
    const wchar_t* query;
    Files files;
};

TEST(QueryLanguageEndToEnd, TermsTypedLiteralsAndPresenceGiveTheRightFiles)
{
    const Files media = Media(false);
    const Files tagged = Media(true);
    ASSERT_EQ(37u, media.size());
    ASSERT_EQ(35u, tagged.size());
    const AnswerCase rows[] = {
        // Words side by side must all be found; prop:value compares one property.
        {L"Copper Sky", {L"Rock/Copper Sky.ogg"}},
        {L"Copper Night", {}},
        {L"artist:lanterns", {L"Rock/Broken Compass.m4a", L"Rock/Paper Moon.mp3"}},
        {L"year:1965 or year < 1963", {L"Misc/Smoky Room.wma", L"World/Kalimera.flac"}},
        // The documented "exists true" and "has" ask for a value of any kind.
        {L"genre exists true", tagged},
        {L"has genre and has year", tagged},
        {L"has KXDS.MetaData.Duration", media},
        // Durations are written in seconds and compared in milliseconds: every sample is under a second.
        {L"duration < 1", media},
        {L"duration > 0:01 or duration >= 1s", {}},
        {L"duration > 1ms and name contains Kalimera", {L"World/Kalimera.flac"}},
    };
    for (const AnswerCase& row : rows) {
        SCOPED_TRACE(row.query);
        EXPECT_EQ(row.files, Found(row.query));
    }
}

// Size, Modified and DateTicks come from the data services' stream and date readers.
TEST(QueryLanguageEndToEnd, SizesModifiedTimesAndDates)
{
    const Files tagged = Media(true);
    const Files flac = {L"Classical/Baroque/Fugue in Glass.flac", L"Classical/Live.at.Vienna.flac",
                        L"Classical/Silver Nocturne.flac", L"Misc/untagged.flac", L"World/Kalimera.flac"};
    const AnswerCase rows[] = {
        {L"size > 10MB and name contains .flac", {}},
        {L"size < 10MB and name contains .flac", flac},
        {L"size >= 1 and name contains .flac", flac},
        {L"modified < 1990", {}},
        {L"modified >= 2000 and name contains .flac", flac},
        {L"date = 1965", {L"World/Kalimera.flac"}},
        {L"date < 1970", {L"Misc/Smoky Room.wma", L"World/Kalimera.flac"}},
        {L"date >= 2022-01-01", {L"Misc/Podcast Intro.opus"}},
        {L"has date", tagged},
    };
    for (const AnswerCase& row : rows) {
        SCOPED_TRACE(row.query);
        EXPECT_EQ(row.files, Found(row.query));
    }
}

TEST(QueryLanguageEndToEnd, MistakesAreRefusedWithStatus2AndTheirPosition)
{
    const struct
    {
        const wchar_t* query;
        const wchar_t* message;
    } rows[] = {
        {L"title Contains love", L"position 7: unknown operator \"Contains\": did you mean \"contains\"?"},
        {L"artist like queen", L"position 8: unknown operator \"like\": did you mean \"contains\"?"},
        {L"kxds.metadata.nope = 1", L"position 1: unknown property \"kxds.metadata.nope\": did you mean"},
        {L"year > abc", L"position 8: expected a whole number"},
        {L"duration > 1m30", L"position 12: expected a duration"},
        {L"has lenght", L"position 5: unknown property \"lenght\" after \"has\""},
        {L"\U0001F600 title Contains x", L"position 9: unknown operator"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.query);
        const KxSearchRun run = Search(row.query);
        EXPECT_EQ(2, run.exitCode);
        EXPECT_EQ(L"", run.out);
        EXPECT_NE(std::wstring::npos, run.err.find(row.message)) << run.err;
    }
}

TEST(QueryLanguageEndToEnd, ListPropertiesNamesEveryAliasAndKey)
{
    const KxSearchRun run = RunKxSearch({L"--list-properties"});
    EXPECT_EQ(0, run.exitCode) << run.err;
    const std::vector<std::wstring> lines = run.OutLines();
    const size_t count = static_cast<size_t>(PropertyCatalogue().end() - PropertyCatalogue().begin());
    ASSERT_EQ(count + 1, lines.size()) << run.out;
    for (const PropertyEntry& entry : PropertyCatalogue()) {
        const std::wstring key(entry.key, entry.key + std::char_traits<char>::length(entry.key));
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::wstring& text) {
            return text.find(L"  " + key + L"  ") != std::wstring::npos;
        });
        ASSERT_NE(lines.end(), line) << entry.key;
        EXPECT_EQ(0u, line->find(PropertyAliasList(entry) + L" ")) << *line;
    }
}

} // namespace
