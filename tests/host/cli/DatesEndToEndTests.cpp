// Dates as precise as their tags, the tags behind an MP3's ID3v2 tag, and
// local time, through kxsearch over files tagged here. The tests' zone is
// TZ=JST-9 (CMakeLists.txt), nine hours east of UTC.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#include <taglib/fileref.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>
#include "KxSearchFixture.h"
#include "KxSearchProcess.h"
#include "support/UniqueResource.h"

namespace fs = std::filesystem;

namespace {

using Files = std::vector<std::wstring>;

void SetDate(const fs::path& path, const wchar_t* date)
{
    TagLib::FileRef file(path.c_str());
    ASSERT_FALSE(file.isNull()) << path;
    TagLib::PropertyMap tags = file.file()->properties();
    tags.replace("DATE", TagLib::StringList(TagLib::String(date)));
    file.file()->setProperties(tags);
    ASSERT_TRUE(file.save()) << path;
}

// An ID3v2 tag with a title only, and an ID3v1 tag with the artist and the year.
void TagId3v1Behind(const fs::path& path)
{
    TagLib::MPEG::File file(path.c_str());
    file.strip();
    file.ID3v2Tag(true)->setTitle(L"Front Title");
    file.ID3v1Tag(true)->setArtist(L"Tail Artist");
    file.ID3v1Tag()->setYear(1999);
    ASSERT_TRUE(file.save(TagLib::MPEG::File::AllTags, TagLib::File::StripNone, TagLib::ID3v2::v4,
                          TagLib::File::DoNotDuplicate));
}

void SetRiffDate(const fs::path& path, const wchar_t* date)
{
    TagLib::RIFF::WAV::File file(path.c_str());
    file.strip();
    file.InfoTag()->setTitle(L"Day");
    file.InfoTag()->setFieldText("ICRD", TagLib::String(date));
    ASSERT_TRUE(file.save(TagLib::RIFF::WAV::File::Info));
}

// 2024-05-31T17:00:00Z, which is 02:00 on 2024-06-01 in the tests' zone.
void SetModifiedAtTwoInTheMorning(const fs::path& path)
{
    const kx::UniqueHandle file(
        ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    SYSTEMTIME utc{};
    utc.wYear = 2024;
    utc.wMonth = 5;
    utc.wDay = 31;
    utc.wHour = 17;
    FILETIME time{};
    ASSERT_TRUE(::SystemTimeToFileTime(&utc, &time));
    ASSERT_TRUE(::SetFileTime(file.Get(), nullptr, nullptr, &time));
}

// year.flac says 1999, day.wav 1999-07-14 (RIFF INFO), utc.m4a 1999-07-14T07:00:00Z (16:00 in the
// zone), behind.mp3 1999 in its ID3v1 tag only; night.ogg has no date and was written at night.
const fs::path& DatedFolder()
{
    static const fs::path folder = [] {
        const fs::path made = LibraryCopy().parent_path() / L"dated";
        fs::create_directories(made);
        const fs::path& library = LibraryCopy();
        fs::copy_file(library / L"Classical" / L"Silver Nocturne.flac", made / L"year.flac");
        fs::copy_file(library / L"World" / L"Desert Wind.wav", made / L"day.wav");
        fs::copy_file(library / L"Rock" / L"Broken Compass.m4a", made / L"utc.m4a");
        fs::copy_file(library / L"Rock" / L"Paper Moon.mp3", made / L"behind.mp3");
        fs::copy_file(library / L"Misc" / L"untagged.flac", made / L"night.flac");
        SetDate(made / L"year.flac", L"1999");
        SetRiffDate(made / L"day.wav", L"1999-07-14");
        SetDate(made / L"utc.m4a", L"1999-07-14T07:00:00Z");
        TagId3v1Behind(made / L"behind.mp3");
        SetModifiedAtTwoInTheMorning(made / L"night.flac");
        return made;
    }();
    return folder;
}

KxSearchRun Search(const std::vector<std::wstring>& args)
{
    return SearchFolder(DatedFolder(), args);
}

Files Found(const std::wstring& query)
{
    return NamesFound(DatedFolder(), query);
}

} // namespace

TEST(DatesEndToEnd, ComparisonsUseTheDatesOwnPrecisionAndTheLocalZone)
{
    const Files all = {L"behind.mp3", L"day.wav", L"utc.m4a", L"year.flac"};
    const struct
    {
        const wchar_t* query;
        Files files;
    } rows[] = {
        // A tag that says 1999 is the whole year, never its first day.
        {L"date = 1999", all},
        {L"year = 1999", all},
        {L"date = 1999-01-01", {}},
        {L"date != 1999-01-01", all},
        {L"date = 1999-07", {L"day.wav", L"utc.m4a"}},
        {L"date = 1999-07-14", {L"day.wav", L"utc.m4a"}},
        {L"date = 1999-07-14T16:00", {L"utc.m4a"}},
        {L"date < 2000", all},
        {L"date < 1999-07", {}},
        {L"date >= 1999-07", {L"day.wav", L"utc.m4a"}},
        // The ID3v1 tag behind the ID3v2 tag gives what the ID3v2 tag lacks.
        {L"artist = \"Tail Artist\" and title = \"Front Title\"", {L"behind.mp3"}},
        // Written at 02:00 local time on June 1st, 17:00 UTC on May 31st.
        {L"modified = 2024-06-01", {L"night.flac"}},
        {L"modified = 2024-05-31", {}},
        {L"modified >= \"2024-06-01 02:00\" and modified < \"2024-06-01 02:01\"", {L"night.flac"}},
        // A moment as long and json show it, offset and all, or in another zone.
        {L"modified = 2024-06-01T02:00:00+09:00", {L"night.flac"}},
        {L"modified = 2024-05-31T17:00Z", {L"night.flac"}},
        {L"modified = 2024-05-31T19:00-0500", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.query);
        EXPECT_EQ(row.files, Found(row.query));
    }
}

TEST(DatesEndToEnd, DatesAreShownAsPreciseAsTheyAreAndMomentsWithTheirOffset)
{
    const struct
    {
        const wchar_t* name;
        const wchar_t* fields;
        std::wstring shown;
    } rows[] = {
        {L"year.flac", L"date,year", L"\"date\":\"1999\",\"year\":1999}"},
        {L"day.wav", L"date", L"\"date\":\"1999-07-14\"}"},
        {L"utc.m4a", L"date", L"\"date\":\"1999-07-14T16:00:00+09:00\"}"},
        {L"behind.mp3", L"artist,date", L"\"artist\":\"Tail Artist\",\"date\":\"1999\"}"},
        {L"night.flac", L"date,modified", L"\"date\":null,\"modified\":\"2024-06-01T02:00:00+09:00\"}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::wstring query = L"name = \"" + std::wstring(row.name) + L"\"";
        const KxSearchRun json = Search({L"--format", L"json", L"--fields", row.fields, query});
        ASSERT_EQ(0, json.exitCode) << json.err;
        ASSERT_GE(json.out.size(), row.shown.size() + 1);
        EXPECT_EQ(row.shown + L"\n", json.out.substr(json.out.size() - row.shown.size() - 1));
    }
    const KxSearchRun long_ = Search({L"--format", L"long", L"--fields", L"modified", L"name = \"night.flac\""});
    EXPECT_NE(std::wstring::npos, long_.out.find(L"\t2024-06-01T02:00:00+09:00\n")) << long_.out;
}
