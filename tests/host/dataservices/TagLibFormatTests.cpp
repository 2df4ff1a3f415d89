// Every format TagLib reads, with fixtures made at test time: a file of
// TagLib's own test data is copied and tagged by TagLib, then read back
// through the registry from a stream.
#include <gtest/gtest.h>
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>
#include "MediaTestSupport.h"
#include "host/dataservices/MetaDataKeys.h"

using namespace mediatest;
namespace keys = kx::metadata;

namespace {

struct FormatFixture
{
    const wchar_t* source;  // in TagLib's test data
    const wchar_t* target;  // the copy's name
    const wchar_t* format;
    // What the artist reads back as; null for tracker modules, which hold a
    // title only. ASF keeps one author text, into which TagLib joins the values.
    const wchar_t* artist;
};

const wchar_t kTwoArtists[] = L"Ada Byron; Alan Turing";

const FormatFixture kFixtures[] = {
    {L"xing.mp3", L"fixture.mp3", L"MPEG", kTwoArtists},
    {L"no-tags.flac", L"fixture.flac", L"FLAC", kTwoArtists},
    {L"empty.ogg", L"fixture.ogg", L"Ogg Vorbis", kTwoArtists},
    {L"empty_flac.oga", L"fixture.oga", L"Ogg FLAC", kTwoArtists},
    {L"empty.spx", L"fixture.spx", L"Ogg Speex", kTwoArtists},
    {L"correctness_gain_silent_output.opus", L"fixture.opus", L"Ogg Opus", kTwoArtists},
    {L"click.mpc", L"fixture.mpc", L"Musepack", kTwoArtists},
    {L"click.wv", L"fixture.wv", L"WavPack", kTwoArtists},
    {L"empty.tta", L"fixture.tta", L"TrueAudio", kTwoArtists},
    {L"mac-399.ape", L"fixture.ape", L"APE", kTwoArtists},
    {L"no-tags.m4a", L"fixture.m4a", L"MP4", kTwoArtists},
    {L"silence-1.wma", L"fixture.wma", L"ASF", L"Ada Byron Alan Turing"},
    {L"empty.aiff", L"fixture.aiff", L"AIFF", kTwoArtists},
    {L"empty.wav", L"fixture.wav", L"WAV", kTwoArtists},
    {L"test.mod", L"fixture.mod", L"MOD", nullptr},
    {L"test.s3m", L"fixture.s3m", L"S3M", nullptr},
    {L"test.it", L"fixture.it", L"IT", nullptr},
    {L"test.xm", L"fixture.xm", L"XM", nullptr},
};

std::wstring CopyFixture(const TemporaryFolder& folder, const wchar_t* source, const wchar_t* target)
{
    const std::wstring copy = folder.Path() + L"\\" + target;
    EXPECT_TRUE(::CopyFileW((TagLibTestDataFolder() + L"\\" + source).c_str(), copy.c_str(), FALSE));
    return copy;
}

// Two artists as two values of the tag, not one joined text.
void TagWithTagLib(const std::wstring& path)
{
    TagLib::FileRef file(path.c_str());
    ASSERT_FALSE(file.isNull());
    TagLib::PropertyMap tags;
    tags.insert("TITLE", TagLib::StringList(TagLib::String(L"Fixture Títle")));
    TagLib::StringList artists;
    artists.append(TagLib::String(L"Ada Byron"));
    artists.append(TagLib::String(L"Alan Turing"));
    tags.insert("ARTIST", artists);
    tags.insert("ALBUM", TagLib::StringList(TagLib::String(L"Fixture Album")));
    file.file()->setProperties(tags);
    ASSERT_TRUE(file.save());
}

} // namespace

TEST(TagLibFormats, EveryFormatGivesTitleAndEachArtist)
{
    TemporaryFolder folder;
    for (const FormatFixture& fixture : kFixtures) {
        SCOPED_TRACE(std::string(fixture.target, fixture.target + wcslen(fixture.target)));
        const std::wstring path = CopyFixture(folder, fixture.source, fixture.target);
        TagWithTagLib(path);

        const ReadOutcome read = ReadMetaDataOfFile(path);
        ASSERT_EQ(S_OK, read.hr);
        EXPECT_EQ(fixture.format, FormatName(read.metaData.Get()));
        EXPECT_EQ(L"Fixture Títle", StringProperty(read.metaData.Get(), keys::Title));
        if (fixture.artist == nullptr) continue;
        EXPECT_EQ(fixture.artist, StringProperty(read.metaData.Get(), keys::Creator));
        EXPECT_EQ(L"Fixture Album", StringProperty(read.metaData.Get(), keys::Album));
    }
}

TEST(TagLibFormats, EveryKeyIsFilledFromItsTag)
{
    TemporaryFolder folder;
    const FormatFixture fixtures[] = {kFixtures[0], kFixtures[1], kFixtures[9]};
    for (const FormatFixture& fixture : fixtures) {
        SCOPED_TRACE(std::string(fixture.target, fixture.target + wcslen(fixture.target)));
        const std::wstring path = CopyFixture(folder, fixture.source, fixture.target);
        {
            TagLib::FileRef file(path.c_str());
            ASSERT_FALSE(file.isNull());
            TagLib::PropertyMap tags;
            const char* const fields[][2] = {
                {"SUBTITLE", "Summary text"}, {"KEYWORDS", "rain; night"}, {"COMMENT", "A comment"},
                {"GENRE", "Ambient"},         {"ALBUMARTIST", "Various"},  {"COMPOSER", "Erik Satie"},
                {"TRACKNUMBER", "3/12"},      {"DATE", "2004-05-12"},
            };
            for (const auto& field : fields) tags.insert(field[0], TagLib::StringList(TagLib::String(field[1])));
            file.file()->setProperties(tags);
            ASSERT_TRUE(file.save());
        }

        const ReadOutcome read = ReadMetaDataOfFile(path);
        ASSERT_EQ(S_OK, read.hr);
        IKXCFMediaObjectMetaData* metaData = read.metaData.Get();
        EXPECT_EQ(L"Summary text", StringProperty(metaData, keys::Summary));
        EXPECT_EQ(L"rain; night", StringProperty(metaData, keys::Keywords));
        EXPECT_EQ(L"A comment", StringProperty(metaData, keys::Comment));
        EXPECT_EQ(L"Ambient", StringProperty(metaData, keys::Genre));
        EXPECT_EQ(L"Various", StringProperty(metaData, keys::AlbumArtist));
        EXPECT_EQ(L"Erik Satie", StringProperty(metaData, keys::Composer));
        EXPECT_EQ(3, LongProperty(metaData, keys::TrackNumber));
        EXPECT_EQ(2004, LongProperty(metaData, keys::Year));
        EXPECT_EQ(127287936000000000LL, DateTimeTicks(metaData, keys::Date));  // 2004-05-12
        // The file has no title: the name it was opened under stands in.
        EXPECT_EQ(std::nullopt, StringProperty(metaData, keys::Title));
        EXPECT_EQ(fixture.target, StringProperty(metaData, keys::TitleOrFileName));
    }
}

TEST(TagLibFormats, ContentDecidesWhenTheNameMisleads)
{
    TemporaryFolder folder;
    const std::wstring misnamed = folder.Path() + L"\\Fugue.mp3";
    const std::wstring bare = folder.Path() + L"\\Fugue";
    ASSERT_TRUE(::CopyFileW(SampleLibraryFile(L"Classical\\Baroque\\Fugue in Glass.flac").c_str(), misnamed.c_str(), FALSE));
    ASSERT_TRUE(::CopyFileW(misnamed.c_str(), bare.c_str(), FALSE));

    for (const std::wstring& path : {misnamed, bare}) {
        const ReadOutcome read = ReadMetaDataOfFile(path);
        ASSERT_EQ(S_OK, read.hr);
        EXPECT_EQ(L"FLAC", FormatName(read.metaData.Get()));
        EXPECT_EQ(L"Fugue in Glass", StringProperty(read.metaData.Get(), keys::Title));
    }
}

TEST(TagLibFormats, SecondId3v2TagBeforeTheFirstFrameStillReads)
{
    // The content check looks for a frame only just after the first tag.
    const ReadOutcome read = ReadMetaDataOfFile(TagLibTestDataFolder() + L"\\duplicate_id3v2.mp3");
    ASSERT_EQ(S_OK, read.hr);
    EXPECT_EQ(L"MPEG", FormatName(read.metaData.Get()));
    EXPECT_EQ(L"TitleXXXX", StringProperty(read.metaData.Get(), keys::Title));
}
