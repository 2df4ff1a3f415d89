// Every format TagLib reads, with fixtures made at test time: a file of
// TagLib's own test data is copied and tagged by TagLib, then read back
// through the registry from a stream.
#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/fileref.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>
#include "MediaTestSupport.h"
#include "KXPropertyKeys.h"
#include "host/query/AsciiText.h"
#include "host/query/TagFields.h"
#include "host/dataservices/MediaFormatReaders.h"
#include "support/UniqueResource.h"

using namespace mediatest;

namespace {

// One row per format: which file to start from, what to call the copy, and what the reader must
// answer once the tags are written.
struct FormatFixture
{
    const wchar_t* source; // in TagLib's test data; null for a bare ID3v2 tag made by TagLib
    const wchar_t* target; // the copy's name
    // Must match the registry's name for the format letter for letter, because
    // EveryFormatRowHasAFixture looks rows up by it and the read tests compare it with the result.
    const wchar_t* format;
    // What the artist reads back as; null for tracker modules, which hold a
    // title only. ASF keeps one author text, into which TagLib joins the values.
    const wchar_t* artist;
};

// FixtureTags stores the two names as separate values; the reader is expected to join them with a
// semicolon and a space.
const wchar_t kTwoArtists[] = L"Ada Byron; Alan Turing";

// Row order matters: later tests pick rows by index (0 MPEG, 1 FLAC, 2 Ogg Vorbis, 9 APE, 10 MP4,
// 11 ASF). A row put in before one of these changes which format those tests cover, so add new
// rows after them or adjust the indexes.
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
    {nullptr, L"fixture.id3", L"ID3v2", kTwoArtists},
};

// Tests change the copy and leave TagLib's own data as it is. An existing target is overwritten,
// and a failed copy is recorded as a test failure while the path is still returned.
std::wstring CopyFixture(const TemporaryFolder& folder, const wchar_t* source, const wchar_t* target)
{
    const std::wstring copy = folder.Path() + L"\\" + target;
    EXPECT_TRUE(::CopyFileW((TagLibTestDataFolder() + L"\\" + source).c_str(), copy.c_str(), FALSE));
    return copy;
}

// Two artists as two values of the tag, not one joined text.
TagLib::PropertyMap FixtureTags()
{
    TagLib::PropertyMap tags;
    tags.insert("TITLE", TagLib::StringList(TagLib::String(L"Fixture Títle")));
    TagLib::StringList artists;
    artists.append(TagLib::String(L"Ada Byron"));
    artists.append(TagLib::String(L"Alan Turing"));
    tags.insert("ARTIST", artists);
    tags.insert("ALBUM", TagLib::StringList(TagLib::String(L"Fixture Album")));
    return tags;
}

void TagWithTagLib(const std::wstring& path)
{
    TagLib::FileRef file(path.c_str());
    // A failed ASSERT returns from this helper alone. The calling test carries on and reads the
    // copy without its tags, so further failures after this one follow from it.
    ASSERT_FALSE(file.isNull());
    // setProperties returns the entries that the format cannot hold. They are ignored here, which
    // lets tracker modules pass through with a title and nothing else.
    file.file()->setProperties(FixtureTags());
    ASSERT_TRUE(file.save());
}

using Bytes = std::vector<BYTE>;

// TagLib keeps its bytes as char; the insert converts each one to BYTE while copying, so the
// vector does not depend on the life of the TagLib object.
void Append(Bytes& bytes, const TagLib::ByteVector& more)
{
    bytes.insert(bytes.end(), more.data(), more.data() + more.size());
}

// An ID3v2.4 tag with a title and, when given, two artists as two values.
TagLib::ByteVector Id3v2Tag(const wchar_t* title, bool withArtists)
{
    TagLib::ID3v2::Tag tag;
    TagLib::PropertyMap tags;
    tags.insert("TITLE", TagLib::StringList(TagLib::String(title)));
    // Without artists the tag has no ARTIST entry at all, rather than an empty one, so a reader
    // has to find the artist elsewhere in the file.
    if (withArtists) {
        TagLib::StringList artists;
        artists.append(TagLib::String(L"Ada Byron"));
        artists.append(TagLib::String(L"Alan Turing"));
        tags.insert("ARTIST", artists);
    }
    tag.setProperties(tags);
    return tag.render();
}

// Writes one IFF chunk: a four-character id, a 32-bit size with the high byte first, then the
// data. The id must have at least four characters, because exactly four are read from it.
void AppendChunk(Bytes& form, const char* id, const Bytes& data)
{
    form.insert(form.end(), id, id + 4);
    // The size is that of the data without the pad byte. "Chunk Title" has 11 bytes, so its size
    // field is 0, 0, 0, 11 and one zero byte follows the text.
    const size_t size = data.size();
    for (int shift = 24; shift >= 0; shift -= 8) form.push_back(static_cast<BYTE>(size >> shift));
    form.insert(form.end(), data.begin(), data.end());
    if (size % 2 != 0) form.push_back(0); // chunks start at even offsets
}

// The copy has no terminating zero, so the length of the vector is the length of the text that
// goes into a chunk or frame.
Bytes Text(const char* text)
{
    return Bytes(text, text + std::char_traits<char>::length(text));
}

// A one-sample mono AIFF (8000 Hz, 16 bits) with the text chunks and, when
// given, an ID3 chunk.
Bytes AiffWithTextChunks(const TagLib::ByteVector& id3Tag)
{
    // The form type stands in front of the first chunk and is part of the FORM data, so the outer
    // size counts it too.
    Bytes chunks = Text("AIFF");
    AppendChunk(chunks, "COMM", {0, 1, 0, 0, 0, 1, 0, 16, 0x40, 0x0B, 0xFA, 0, 0, 0, 0, 0, 0, 0});
    AppendChunk(chunks, "SSND", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    AppendChunk(chunks, "NAME", Text("Chunk Title"));
    AppendChunk(chunks, "AUTH", Text("Chunk Author"));
    AppendChunk(chunks, "ANNO", Text("A remark\0"));
    AppendChunk(chunks, "(c) ", Text("1988 Chunk Label"));
    // The ID3 chunk goes behind the text chunks. Its title is still expected to win over NAME, so
    // the order in the file cannot be what decides.
    if (!id3Tag.isEmpty()) AppendChunk(chunks, "ID3 ", Bytes(id3Tag.data(), id3Tag.data() + id3Tag.size()));
    Bytes form;
    // The outer chunk has to be added last, since its size is known when all inner chunks are in
    // place.
    AppendChunk(form, "FORM", chunks);
    return form;
}

// CREATE_ALWAYS replaces a file of the same name, which a case relies on when it writes its bytes
// over the copy they were read from. The length is passed as a DWORD, so the content must stay
// below 4 GiB.
void WriteBytes(const std::wstring& path, const Bytes& bytes)
{
    const kx::UniqueHandle file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    // WriteFile requires a place for the count when it is called without an OVERLAPPED structure.
    DWORD written = 0;
    EXPECT_TRUE(::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
}

// The fixture's file in folder, tagged by TagLib with FixtureTags.
std::wstring MakeFixture(const TemporaryFolder& folder, const FormatFixture& fixture)
{
    // With no source to copy, the rendered tag becomes the whole file, with no audio behind it.
    if (fixture.source == nullptr) {
        const std::wstring path = folder.Path() + L"\\" + fixture.target;
        TagLib::ID3v2::Tag tag;
        tag.setProperties(FixtureTags());
        Bytes bytes;
        Append(bytes, tag.render());
        WriteBytes(path, bytes);
        return path;
    }
    const std::wstring path = CopyFixture(folder, fixture.source, fixture.target);
    TagWithTagLib(path);
    return path;
}

} // namespace

TEST(TagLibFormats, EveryFormatRowHasAFixture)
{
    // The loop runs over the registry and not over the fixtures, so a format added there without a
    // row here fails. The opposite case, a row whose format is not registered, shows up in the
    // next test as a wrong format name.
    for (size_t index = 0; index < MediaFormatCount(); ++index) {
        // Held as a wstring so that the comparison with row.format compares the characters and not
        // two pointers.
        const std::wstring name = GetMediaFormat(index).name;
        const auto fixture = std::find_if(std::begin(kFixtures), std::end(kFixtures),
                                          [&](const FormatFixture& row) { return name == row.format; });
        EXPECT_NE(std::end(kFixtures), fixture) << std::string(name.begin(), name.end());
    }
}

TEST(TagLibFormats, EveryFormatGivesTitleAndEachArtist)
{
    // All copies share one folder, which works because each row has a target name of its own.
    TemporaryFolder folder;
    for (const FormatFixture& fixture : kFixtures) {
        SCOPED_TRACE(std::string(fixture.target, fixture.target + wcslen(fixture.target)));
        const std::wstring path = MakeFixture(folder, fixture);

        const ReadOutcome read = ReadMetaDataOfFile(path);
        // Ends the whole test at the first fixture that cannot be read, as the checks below need
        // its metadata; the trace above names the fixture.
        ASSERT_EQ(S_OK, read.hr);
        EXPECT_EQ(fixture.format, FormatName(read.metaData.Get()));
        EXPECT_EQ(L"Fixture Títle", StringProperty(read.metaData.Get(), kMetaDataTitle));
        // Tracker modules are done after the format and the title, as they hold neither artist nor
        // album.
        if (fixture.artist == nullptr) continue;
        EXPECT_EQ(fixture.artist, StringProperty(read.metaData.Get(), kMetaDataCreator));
        EXPECT_EQ(L"Fixture Album", StringProperty(read.metaData.Get(), kMetaDataAlbum));
    }
}

TEST(TagLibFormats, EveryKeyIsFilledFromItsTag)
{
    TemporaryFolder folder;
    // MPEG, FLAC and APE, so the same fields pass through an ID3v2 tag, Vorbis comments and an APE
    // tag.
    const FormatFixture fixtures[] = {kFixtures[0], kFixtures[1], kFixtures[9]};
    for (const FormatFixture& fixture : fixtures) {
        SCOPED_TRACE(std::string(fixture.target, fixture.target + wcslen(fixture.target)));
        const std::wstring path = CopyFixture(folder, fixture.source, fixture.target);
        {
            // The inner scope destroys the FileRef and thereby closes the file before the reader
            // opens it by path.
            TagLib::FileRef file(path.c_str());
            ASSERT_FALSE(file.isNull());
            TagLib::PropertyMap tags;
            // TITLE is left out on purpose of the last two checks, which expect no title and the
            // file name in its place. Adding it here would break them.
            const char* const fields[][2] = {
                {"SUBTITLE", "Summary text"}, {"KEYWORDS", "rain; night"}, {"COMMENT", "A comment"},
                {"GENRE", "Ambient"},         {"ALBUMARTIST", "Various"},  {"COMPOSER", "Erik Satie"},
                {"TRACKNUMBER", "3/12"},      {"DATE", "2004-05-12"},      {"COPYRIGHT", "2004 Fixture Label"},
            };
            for (const auto& field : fields) tags.insert(field[0], TagLib::StringList(TagLib::String(field[1])));
            file.file()->setProperties(tags);
            ASSERT_TRUE(file.save());
        }

        const ReadOutcome read = ReadMetaDataOfFile(path);
        ASSERT_EQ(S_OK, read.hr);
        IKXCFMediaObjectMetaData* metaData = read.metaData.Get();
        EXPECT_EQ(L"Summary text", StringProperty(metaData, kMetaDataSummary));
        EXPECT_EQ(L"rain; night", StringProperty(metaData, kMetaDataKeywords));
        EXPECT_EQ(L"A comment", StringProperty(metaData, kMetaDataComment));
        EXPECT_EQ(L"Ambient", StringProperty(metaData, kMetaDataGenre));
        EXPECT_EQ(L"Various", StringProperty(metaData, kMetaDataAlbumArtist));
        EXPECT_EQ(L"Erik Satie", StringProperty(metaData, kMetaDataComposer));
        // "3/12" means track 3 of 12, and the number before the slash is the one expected.
        EXPECT_EQ(3, LongProperty(metaData, kMetaDataTrackNumber));
        EXPECT_EQ(2004, LongProperty(metaData, kMetaDataYear));
        // One DATE text feeds four properties: the year, the start as a date value, the same start
        // as ticks, and the last tick. For 2004-05-12 the start is midnight in Tokyo and the last
        // tick is the one before the next midnight.
        EXPECT_EQ(TokyoTicks(2004, 5, 12), DateTimeTicks(metaData, kMetaDataDate));
        EXPECT_EQ(TokyoTicks(2004, 5, 12), Int64Property(metaData, kMetaDataDateTicks));
        EXPECT_EQ(TokyoTicks(2004, 5, 13) - 1, Int64Property(metaData, kMetaDataDateLastTicks));
        EXPECT_EQ(L"2004 Fixture Label", StringProperty(metaData, kMetaDataCopyright));
        // The file has no title: the name it was opened under stands in.
        EXPECT_EQ(std::nullopt, StringProperty(metaData, kMetaDataTitle));
        EXPECT_EQ(fixture.target, StringProperty(metaData, kMetaDataTitleOrFileName));
    }
}

TEST(TagLibFormats, ContentDecidesWhenTheNameMisleads)
{
    TemporaryFolder folder;
    const std::wstring misnamed = folder.Path() + L"\\Fugue.mp3";
    const std::wstring bare = folder.Path() + L"\\Fugue";
    ASSERT_TRUE(
        ::CopyFileW(SampleLibraryFile(L"Classical\\Baroque\\Fugue in Glass.flac").c_str(), misnamed.c_str(), FALSE));
    // The second copy has no extension at all, so the name gives no hint, while the first gives a
    // wrong one.
    ASSERT_TRUE(::CopyFileW(misnamed.c_str(), bare.c_str(), FALSE));

    for (const std::wstring& path : {misnamed, bare}) {
        const ReadOutcome read = ReadMetaDataOfFile(path);
        ASSERT_EQ(S_OK, read.hr);
        EXPECT_EQ(L"FLAC", FormatName(read.metaData.Get()));
        // The format is checked twice: as FormatName reports it, and as the property stored with
        // the other metadata.
        EXPECT_EQ(L"FLAC", StringProperty(read.metaData.Get(), kMetaDataFormat));
        EXPECT_EQ(L"Fugue in Glass", StringProperty(read.metaData.Get(), kMetaDataTitle));
    }
}

TEST(TagLibFormats, SecondId3v2TagBeforeTheFirstFrameStillReads)
{
    // The content check looks for a frame only just after the first tag.
    const ReadOutcome read = ReadMetaDataOfFile(TagLibTestDataFolder() + L"\\duplicate_id3v2.mp3");
    ASSERT_EQ(S_OK, read.hr);
    EXPECT_EQ(L"MPEG", FormatName(read.metaData.Get()));
    EXPECT_EQ(L"TitleXXXX", StringProperty(read.metaData.Get(), kMetaDataTitle));
}

TEST(TagLibFormats, TagsThatTheFormatsReaderOverlooks)
{
    TemporaryFolder folder;
    // An APE file with an APE tag that has a title, behind an ID3v2 tag that
    // has a title and the artists: the APE tag's own values come first.
    const std::wstring apeSource = CopyFixture(folder, L"mac-399.ape", L"source.ape");
    {
        // The APE tag gets a title but no artist. The artists expected below can therefore come
        // only from the ID3v2 tag put in front.
        TagLib::FileRef file(apeSource.c_str());
        ASSERT_FALSE(file.isNull());
        file.tag()->setTitle(L"APE Title");
        ASSERT_TRUE(file.save());
    }
    Bytes ape;
    Append(ape, Id3v2Tag(L"ID3 Title", true));
    // The bytes are read after the scope above has saved and closed the file; read earlier, they
    // would lack the APE title.
    const Bytes apeBody = FileBytes(apeSource);
    ape.insert(ape.end(), apeBody.begin(), apeBody.end());

    const struct
    {
        const wchar_t* name;
        Bytes bytes;
        const wchar_t* format;
        const wchar_t* title;
        const wchar_t* artist;
        // An empty optional is an expectation of its own here: the property must be absent from
        // the metadata.
        std::optional<std::wstring> comment;
        std::optional<std::wstring> copyright;
    } cases[] = {
        {L"leading-id3v2.ape", ape, L"APE", L"APE Title", kTwoArtists, std::nullopt, std::nullopt},
        {L"text-chunks.aiff", AiffWithTextChunks({}), L"AIFF", L"Chunk Title", L"Chunk Author", L"A remark",
         L"1988 Chunk Label"},
        {L"id3-chunk-first.aif", AiffWithTextChunks(Id3v2Tag(L"ID3 Title", false)), L"AIFF", L"ID3 Title",
         L"Chunk Author", L"A remark", L"1988 Chunk Label"},
        {L"bare-tag.id3",
         [] {
             // The tag is built in a lambda because Append needs a named vector to add to, which a
             // braced row cannot offer.
             Bytes tag;
             Append(tag, Id3v2Tag(L"Bare Title", true));
             return tag;
         }(),
         L"ID3v2", L"Bare Title", kTwoArtists, std::nullopt, std::nullopt},
    };
    for (const auto& fixture : cases) {
        SCOPED_TRACE(std::string(fixture.name, fixture.name + wcslen(fixture.name)));
        const std::wstring path = folder.Path() + L"\\" + fixture.name;
        WriteBytes(path, fixture.bytes);
        const ReadOutcome read = ReadMetaDataOfFile(path);
        ASSERT_EQ(S_OK, read.hr);
        IKXCFMediaObjectMetaData* metaData = read.metaData.Get();
        EXPECT_EQ(fixture.format, FormatName(metaData));
        EXPECT_EQ(fixture.title, StringProperty(metaData, kMetaDataTitle));
        EXPECT_EQ(fixture.artist, StringProperty(metaData, kMetaDataCreator));
        EXPECT_EQ(fixture.comment, StringProperty(metaData, kMetaDataComment));
        EXPECT_EQ(fixture.copyright, StringProperty(metaData, kMetaDataCopyright));
        // The size must be that of the whole file, so the ID3v2 tag in front of the APE data and
        // all AIFF chunks count towards it.
        EXPECT_EQ(static_cast<LONGLONG>(fixture.bytes.size()), Int64Property(metaData, kMetaDataSize));
    }
}

namespace {

// Sets the date through TagLib's format-neutral property map, which leaves it to TagLib to choose
// the field. The formats that need a certain field or version have helpers of their own below.
void SetDateProperty(const std::wstring& path, const wchar_t* date)
{
    TagLib::FileRef file(path.c_str());
    ASSERT_FALSE(file.isNull());
    TagLib::PropertyMap tags;
    // Each of these helpers writes the same title, which the test reads back to see that the tag
    // was really written and found.
    tags.insert("TITLE", TagLib::StringList(TagLib::String(L"Dated")));
    tags.insert("DATE", TagLib::StringList(TagLib::String(date)));
    file.file()->setProperties(tags);
    ASSERT_TRUE(file.save());
}

// An MP3 whose ID3v2 tag of the given version says the date; version 3
// writes it as TYER, TDAT and TIME.
void SetId3v2Date(const std::wstring& path, const wchar_t* date, int version)
{
    TagLib::MPEG::File file(path.c_str());
    // Passing true creates the tag when the file has none; without it the call could return null.
    file.ID3v2Tag(true)->setTitle(L"Dated");
    // The properties are taken after the title is set and written back together with the date,
    // because setProperties removes text frames that the map does not name.
    TagLib::PropertyMap tags = file.ID3v2Tag()->properties();
    tags.replace("DATE", TagLib::StringList(TagLib::String(date)));
    file.ID3v2Tag()->setProperties(tags);
    // StripOthers removes the ID3v1 and APE tags, and DoNotDuplicate keeps values from being
    // copied between ID3v1 and ID3v2. The date that is read can then come only from the frames of
    // the requested version.
    ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers,
                          version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate));
}

void SetRiffInfoDate(const std::wstring& path, const wchar_t* date)
{
    TagLib::RIFF::WAV::File file(path.c_str());
    file.InfoTag()->setTitle(L"Dated");
    // ICRD is the creation date field of a RIFF INFO list. The save below writes that list alone,
    // so no ID3v2 chunk can supply the date instead.
    file.InfoTag()->setFieldText("ICRD", TagLib::String(date));
    ASSERT_TRUE(file.save(TagLib::RIFF::WAV::File::Info));
}

// WM/Year with the year alone, the whole date in WM/OriginalReleaseTime.
void SetAsfDates(const std::wstring& path, const wchar_t* date)
{
    TagLib::ASF::File file(path.c_str());
    file.tag()->setTitle(L"Dated");
    // For "1999-07-14" this stores "1999". A reader that stopped at WM/Year would report the whole
    // year, and the expected single day would not match.
    file.tag()->setAttribute("WM/Year", TagLib::ASF::Attribute(TagLib::String(date).substr(0, 4)));
    file.tag()->setAttribute("WM/OriginalReleaseTime", TagLib::ASF::Attribute(TagLib::String(date)));
    ASSERT_TRUE(file.save());
}

} // namespace

// Every format's whole date, as the period it names (the tests' zone is TZ=JST-9).
TEST(TagLibFormats, DatesAreReadAsPreciseAsTheFormatKeepsThem)
{
    // The precision follows the format. ID3v2.4 keeps seconds, while the TIME frame of ID3v2.3 has
    // hours and minutes only, so its finest row covers one minute. The row in UTC moves by nine
    // hours: 07:00:00Z starts at 16:00:00 in Tokyo and lasts one second.
    const struct
    {
        const wchar_t* source;
        const wchar_t* target;
        // A plain function pointer. The lambdas in the rows capture nothing, so they convert to
        // it, and they fix the ID3v2 version that the common signature has no place for.
        void (*tag)(const std::wstring& path, const wchar_t* date);
        const wchar_t* date;
        LONGLONG first;
        // The tick after the last, so that it can be written as the start of the next period; the
        // check subtracts one.
        LONGLONG end;
    } cases[] = {
        {L"xing.mp3", L"id3v24.mp3", [](const std::wstring& p, const wchar_t* d) { SetId3v2Date(p, d, 4); },
         L"1999-07-14T10:20:30", TokyoTicks(1999, 7, 14, 10, 20, 30), TokyoTicks(1999, 7, 14, 10, 20, 31)},
        {L"xing.mp3", L"id3v23-time.mp3", [](const std::wstring& p, const wchar_t* d) { SetId3v2Date(p, d, 3); },
         L"1999-07-14T10:20", TokyoTicks(1999, 7, 14, 10, 20), TokyoTicks(1999, 7, 14, 10, 21)},
        {L"xing.mp3", L"id3v23-day.mp3", [](const std::wstring& p, const wchar_t* d) { SetId3v2Date(p, d, 3); },
         L"1999-07-14", TokyoTicks(1999, 7, 14), TokyoTicks(1999, 7, 15)},
        {L"xing.mp3", L"id3v23-year.mp3", [](const std::wstring& p, const wchar_t* d) { SetId3v2Date(p, d, 3); },
         L"1999", TokyoTicks(1999), TokyoTicks(2000)},
        {L"no-tags.flac", L"month.flac", &SetDateProperty, L"1999-07", TokyoTicks(1999, 7), TokyoTicks(1999, 8)},
        {L"empty.ogg", L"day.ogg", &SetDateProperty, L"1999-07-14", TokyoTicks(1999, 7, 14), TokyoTicks(1999, 7, 15)},
        // As iTunes writes it: a time in UTC.
        {L"no-tags.m4a", L"utc.m4a", &SetDateProperty, L"1999-07-14T07:00:00Z", TokyoTicks(1999, 7, 14, 16),
         TokyoTicks(1999, 7, 14, 16, 0, 1)},
        {L"mac-399.ape", L"day.ape", &SetDateProperty, L"1999-07-14", TokyoTicks(1999, 7, 14), TokyoTicks(1999, 7, 15)},
        {L"silence-1.wma", L"day.wma", &SetAsfDates, L"1999-07-14", TokyoTicks(1999, 7, 14), TokyoTicks(1999, 7, 15)},
        {L"empty.wav", L"day.wav", &SetRiffInfoDate, L"1999-07-14", TokyoTicks(1999, 7, 14), TokyoTicks(1999, 7, 15)},
    };
    TemporaryFolder folder;
    for (const auto& fixture : cases) {
        SCOPED_TRACE(std::string(fixture.target, fixture.target + wcslen(fixture.target)));
        const std::wstring path = CopyFixture(folder, fixture.source, fixture.target);
        fixture.tag(path, fixture.date);
        const ReadOutcome read = ReadMetaDataOfFile(path);
        ASSERT_EQ(S_OK, read.hr);
        IKXCFMediaObjectMetaData* metaData = read.metaData.Get();
        EXPECT_EQ(L"Dated", StringProperty(metaData, kMetaDataTitle));
        // The year is the same for each row, however much or little of the date the format keeps.
        EXPECT_EQ(1999, LongProperty(metaData, kMetaDataYear));
        EXPECT_EQ(fixture.first, Int64Property(metaData, kMetaDataDateTicks));
        // The date value has to name the same instant as the tick count, so both are compared with
        // one expected start.
        EXPECT_EQ(fixture.first, DateTimeTicks(metaData, kMetaDataDate));
        EXPECT_EQ(fixture.end - 1, Int64Property(metaData, kMetaDataDateLastTicks));
    }
}

// What the ID3v2 tag of an MP3 lacks comes from its APE tag, then from its ID3v1 tag.
TEST(TagLibFormats, TagsBehindAnMp3sId3v2TagFillWhatItLacks)
{
    TemporaryFolder folder;
    const std::wstring path = CopyFixture(folder, L"xing.mp3", L"three-tags.mp3");
    {
        TagLib::MPEG::File file(path.c_str());
        // Each tag leaves a gap for the next: ID3v2 has the title alone, APE adds the album, and
        // ID3v1 alone has artist, track and year. Where tags overlap their texts differ, so a
        // wrong order of precedence shows in the result.
        file.ID3v2Tag(true)->setTitle(L"ID3v2 Title");
        file.APETag(true)->setAlbum(L"APE Album");
        file.APETag()->setTitle(L"APE Title");
        // The tag belongs to the file object, so the pointer is good only inside this scope and
        // must not be deleted.
        TagLib::ID3v1::Tag* id3v1 = file.ID3v1Tag(true);
        id3v1->setTitle(L"ID3v1 Title");
        id3v1->setArtist(L"ID3v1 Artist");
        id3v1->setAlbum(L"ID3v1 Album");
        id3v1->setYear(1999);
        id3v1->setTrack(7);
        // DoNotDuplicate is essential here. TagLib would otherwise fill the empty ID3v2 fields
        // from ID3v1, and the test would pass without the reader looking beyond the first tag.
        ASSERT_TRUE(file.save(TagLib::MPEG::File::AllTags, TagLib::File::StripNone, TagLib::ID3v2::v4,
                              TagLib::File::DoNotDuplicate));
    }
    const ReadOutcome read = ReadMetaDataOfFile(path);
    ASSERT_EQ(S_OK, read.hr);
    IKXCFMediaObjectMetaData* metaData = read.metaData.Get();
    EXPECT_EQ(L"ID3v2 Title", StringProperty(metaData, kMetaDataTitle));
    EXPECT_EQ(L"APE Album", StringProperty(metaData, kMetaDataAlbum));
    EXPECT_EQ(L"ID3v1 Artist", StringProperty(metaData, kMetaDataCreator));
    EXPECT_EQ(7, LongProperty(metaData, kMetaDataTrackNumber));
    EXPECT_EQ(1999, LongProperty(metaData, kMetaDataYear));
    // ID3v1 holds a year and nothing finer, so the period runs over all of 1999 in Tokyo time.
    EXPECT_EQ(TokyoTicks(1999), Int64Property(metaData, kMetaDataDateTicks));
    EXPECT_EQ(TokyoTicks(2000) - 1, Int64Property(metaData, kMetaDataDateLastTicks));
}

namespace {

Bytes Id3v24TextFrame(const char* id, const char* text)
{
    // A text frame's body opens with a byte for the encoding; the characters follow without a
    // terminating zero.
    Bytes body{3}; // UTF-8
    const Bytes chars = Text(text);
    body.insert(body.end(), chars.begin(), chars.end());
    return Id3v24Frame(id, body);
}

// The Ogg with a last page of its own added, pageSize bytes long, whose
// granule position makes the stream seven seconds long at sampleRate.
Bytes WithLastPageOfSize(Bytes ogg, size_t pageSize, long sampleRate)
{
    const char capture[] = "OggS";
    // Finds the last page by its capture pattern; the + 4 leaves out the terminating zero of the
    // array. The stream must contain at least one page, since the result is used without a check.
    const auto last = std::find_end(ogg.begin(), ogg.end(), capture, capture + 4);
    // The 27 bytes are the fixed part of an Ogg page header. Copying them carries over the
    // stream's serial number, which ties the new page to the same stream.
    Bytes page(last, last + 27);
    ogg[(last - ogg.begin()) + 5] &= ~0x04; // no longer the end of the stream
    // Assigned and not combined, so any flag for a continued packet or a first page that came with
    // the copy is gone.
    page[5] = 0x04;
    // In Vorbis the granule position counts samples: at 44,100 Hz seven seconds are 308,700. It
    // goes into bytes 6 to 13 with the low byte first.
    const uint64_t granule = 7ull * static_cast<uint64_t>(sampleRate);
    for (int i = 0; i < 8; ++i) page[6 + i] = static_cast<BYTE>(granule >> (8 * i));
    // The new page follows the copied one, so its sequence number, stored from byte 18 with the
    // low byte first, goes up by one.
    ++page[18];
    // Looks for the smallest segment table that can describe the rest of the page. Each entry
    // covers up to 255 data bytes but takes one byte itself. For 1,021 bytes, three entries cover
    // 765 of 991 and four cover 1,020 of 990, so four are used. pageSize must exceed 28, or the
    // unsigned subtraction wraps.
    size_t segments = 1;
    while (255 * segments < pageSize - 27 - segments) ++segments;
    size_t data = pageSize - 27 - segments;
    page[26] = static_cast<BYTE>(segments);
    // Full entries of 255 come first and the remainder last. In the 1,021-byte page, 990 data
    // bytes give 255, 255, 255 and 225; an entry below 255 ends the packet.
    for (size_t i = 0; i < segments; ++i, data -= std::min<size_t>(data, 255)) {
        page.push_back(static_cast<BYTE>(std::min<size_t>(data, 255)));
    }
    // At this point the page is header and segment table; zero bytes stand for the packet and
    // bring it to exactly pageSize, here 27 + 4 + 990 = 1,021.
    page.resize(pageSize, 0);
    ogg.insert(ogg.end(), page.begin(), page.end());
    return ogg;
}

} // namespace

// Files whose values a reader once read wrongly, each made here in its smallest form.
TEST(TagLibFormats, ValuesOnceReadWronglyAreReadRight)
{
    TemporaryFolder folder;
    const std::wstring oggSource = SampleLibraryFile(L"Rock\\Copper Sky.ogg");
    const std::optional<long> oggRate = LongProperty(ReadMetaDataOfFile(oggSource).metaData.Get(), kMetaDataSampleRate);
    // Has to come before the table, which dereferences the rate to build its Ogg pages.
    ASSERT_NE(std::nullopt, oggRate);
    const std::wstring dated = CopyFixture(folder, L"no-tags.flac", L"three-digit-second.flac");
    // The date is written before the table below reads this file's bytes. The loop later writes
    // the same bytes back under the same name.
    SetDateProperty(dated, L"2012-07-14 10:20:500");

    // Players that reserve room write frames that hold nothing before the ones that do.
    Bytes emptyFramesFirst = Id3v24Frame("TXXX", {});
    for (const Bytes& frame : {Id3v24Frame("PRIV", {}), Id3v24TextFrame("TIT2", "After Empty Frames"),
                               Id3v24TextFrame("TPE1", "Ada Byron"), Id3v24TextFrame("TALB", "Fixture Album")}) {
        // Frames are joined in list order behind the empty TXXX, so a reader that stops at an
        // empty frame finds neither title, artist nor album.
        emptyFramesFirst.insert(emptyFramesFirst.end(), frame.begin(), frame.end());
    }

    const struct
    {
        const wchar_t* name;
        Bytes bytes;
        const wchar_t* title;
        // In milliseconds, so seven seconds are 7000. An empty value means that the duration is
        // not checked, not that it must be absent.
        std::optional<LONGLONG> duration;
    } cases[] = {
        // The search for the last page from the end reads in windows of 1,024 bytes; these pages start across the
        // edge of the first window and of the second.
        {L"last-page-1021.ogg", WithLastPageOfSize(FileBytes(oggSource), 1021, *oggRate), L"Copper Sky", 7000},
        {L"last-page-1022.ogg", WithLastPageOfSize(FileBytes(oggSource), 1022, *oggRate), L"Copper Sky", 7000},
        {L"last-page-1023.ogg", WithLastPageOfSize(FileBytes(oggSource), 1023, *oggRate), L"Copper Sky", 7000},
        {L"last-page-2046.ogg", WithLastPageOfSize(FileBytes(oggSource), 2046, *oggRate), L"Copper Sky", 7000},
        // A second of three digits names no second: the date is not read, the year is.
        {L"three-digit-second.flac", FileBytes(dated), L"Dated", std::nullopt},
        {L"empty-frames-first.mp3", Id3v24Mp3(emptyFramesFirst), L"After Empty Frames", std::nullopt},
    };
    for (const auto& fixture : cases) {
        SCOPED_TRACE(std::string(fixture.name, fixture.name + wcslen(fixture.name)));
        const std::wstring path = folder.Path() + L"\\" + fixture.name;
        WriteBytes(path, fixture.bytes);
        const ReadOutcome read = ReadMetaDataOfFile(path);
        ASSERT_EQ(S_OK, read.hr);
        IKXCFMediaObjectMetaData* metaData = read.metaData.Get();
        EXPECT_EQ(fixture.title, StringProperty(metaData, kMetaDataTitle));
        if (fixture.duration) {
            EXPECT_EQ(fixture.duration, Int64Property(metaData, kMetaDataDuration));
        }
    }
    // The files are still there after the loop because the folder lives until the end of the test.
    // They are read again for values that the table has no column for.
    const ReadOutcome threeDigits = ReadMetaDataOfFile(folder.Path() + L"\\three-digit-second.flac");
    EXPECT_EQ(2012, LongProperty(threeDigits.metaData.Get(), kMetaDataYear));
    // The same text is refused by ParseTagDate in the tests for dates, so no ticks may appear,
    // while the year still comes out as 2012.
    EXPECT_EQ(std::nullopt, Int64Property(threeDigits.metaData.Get(), kMetaDataDateTicks));
    const ReadOutcome emptyFrames = ReadMetaDataOfFile(folder.Path() + L"\\empty-frames-first.mp3");
    EXPECT_EQ(L"Ada Byron", StringProperty(emptyFrames.metaData.Get(), kMetaDataCreator));
    EXPECT_EQ(L"Fixture Album", StringProperty(emptyFrames.metaData.Get(), kMetaDataAlbum));
}

// Several values of a field, in the forms that hold them apart without TagLib's help.
TEST(TagLibFormats, EveryValueOfAFieldWithSeveralIsRead)
{
    TemporaryFolder folder;
    const std::wstring id3v23 = CopyFixture(folder, L"xing.mp3", L"slashes.mp3");
    {
        TagLib::MPEG::File file(id3v23.c_str());
        TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
        tag->setTitle(L"Slashes");
        // One text with a slash, not two values: the tag is saved as ID3v2.3, where a slash
        // separates several values in such a frame.
        tag->setArtist(L"Jay-Z/Linkin Park");
        // Taken after title and artist are set, so that writing the map back keeps both beside the
        // two replaced entries.
        TagLib::PropertyMap tags = tag->properties();
        tags.replace("ALBUMARTIST", TagLib::StringList(TagLib::String("AC/DC")));
        tags.replace("COMPOSER", TagLib::StringList(TagLib::String("Lennon / McCartney")));
        tag->setProperties(tags);
        ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v3));
    }
    // A second author as an attribute beside the content description's, as other writers store it.
    const std::wstring asf = CopyFixture(folder, L"silence-1.wma", L"authors.wma");
    {
        TagLib::ASF::File file(asf.c_str());
        file.tag()->setTitle(L"Authors");
        file.tag()->setArtist(L"Moby");
        // addAttribute adds to the attributes of that name and leaves the author set by setArtist
        // in place, so the file holds two authors in two different spots.
        file.tag()->addAttribute("Author", TagLib::ASF::Attribute(TagLib::String("Vera Hall")));
        ASSERT_TRUE(file.save());
    }
    const ReadOutcome slashes = ReadMetaDataOfFile(id3v23);
    ASSERT_EQ(S_OK, slashes.hr);
    EXPECT_EQ(L"Jay-Z; Linkin Park", StringProperty(slashes.metaData.Get(), kMetaDataCreator));
    // A slash does not split every text: "AC/DC" must stay whole, while the artist above splits in
    // two and the composer below also loses the spaces around its slash.
    EXPECT_EQ(L"AC/DC", StringProperty(slashes.metaData.Get(), kMetaDataAlbumArtist));
    EXPECT_EQ(L"Lennon; McCartney", StringProperty(slashes.metaData.Get(), kMetaDataComposer));
    const ReadOutcome authors = ReadMetaDataOfFile(asf);
    ASSERT_EQ(S_OK, authors.hr);
    // The author of the content description comes first and the added attribute second.
    EXPECT_EQ(L"Moby; Vera Hall", StringProperty(authors.metaData.Get(), kMetaDataCreator));
}

// The tags people search beside the common ones, as each format holds them.
TEST(TagLibFormats, LyricsDiscTempoAndCompilationAreRead)
{
    TemporaryFolder folder;
    for (const FormatFixture& fixture :
         {kFixtures[0], kFixtures[1], kFixtures[2], kFixtures[9], kFixtures[10], kFixtures[11]}) {
        SCOPED_TRACE(std::string(fixture.target, fixture.target + wcslen(fixture.target)));
        const std::wstring path = CopyFixture(folder, fixture.source, fixture.target);
        {
            TagLib::FileRef file(path.c_str());
            ASSERT_FALSE(file.isNull());
            TagLib::PropertyMap tags;
            const char* const fields[][2] = {
                {"TITLE", "Tagged"},  {"LYRICS", "a lantern in the rain"}, {"DISCNUMBER", "2/3"}, {"BPM", "128"},
                {"COMPILATION", "1"},
            };
            for (const auto& field : fields) tags.insert(field[0], TagLib::StringList(TagLib::String(field[1])));
            file.file()->setProperties(tags);
            // TagLib writes no compilation flag into ASF: as other writers do.
            if (auto* asf = dynamic_cast<TagLib::ASF::File*>(file.file())) {
                // Has to follow setProperties and precede the save. For the other formats the cast
                // gives null, and the COMPILATION entry of the map is what sets the flag.
                asf->tag()->setAttribute("WM/IsCompilation", TagLib::ASF::Attribute(true));
            }
            ASSERT_TRUE(file.save());
        }
        const ReadOutcome read = ReadMetaDataOfFile(path);
        ASSERT_EQ(S_OK, read.hr);
        IKXCFMediaObjectMetaData* metaData = read.metaData.Get();
        EXPECT_EQ(L"a lantern in the rain", StringProperty(metaData, kMetaDataLyrics));
        // "2/3" is disc 2 of 3; as with tracks, the total is not part of the number.
        EXPECT_EQ(2, LongProperty(metaData, kMetaDataDiscNumber));
        EXPECT_EQ(128, LongProperty(metaData, kMetaDataBeatsPerMinute));
        // ASF stores the flag as a boolean and the others take it from the text "1", yet the
        // property is the number 1 for all.
        EXPECT_EQ(1, LongProperty(metaData, kMetaDataCompilation));
        EXPECT_EQ(fixture.format, StringProperty(metaData, kMetaDataFormat));
    }
    // An ID3v2 USLT frame with a description holds lyrics as well.
    const std::wstring described = CopyFixture(folder, L"xing.mp3", L"described-lyrics.mp3");
    {
        TagLib::MPEG::File file(described.c_str());
        auto* lyrics = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
        lyrics->setDescription("Verse");
        lyrics->setText("a lantern on the stair");
        // addFrame takes ownership of the frame, so it is created with new and not deleted here.
        file.ID3v2Tag(true)->addFrame(lyrics);
        ASSERT_TRUE(file.save());
    }
    EXPECT_EQ(L"a lantern on the stair", StringProperty(ReadMetaDataOfFile(described).metaData.Get(), kMetaDataLyrics));
}

// A field that no property names, asked for by its name as a query does (tag.mood), in the forms that hold it.
TEST(TagLibFormats, FieldsAskedForByNameAreRead)
{
    // Asking for the field comes before any file is read, since a field that was not asked for is
    // not kept. The name is given in lower case, while the property key below ends in upper case.
    ASSERT_NE(nullptr, TagFieldProperty(FromAscii("mood")));
    TemporaryFolder folder;
    const std::wstring mp3 = CopyFixture(folder, L"xing.mp3", L"txxx.mp3");
    {
        TagLib::MPEG::File file(mp3.c_str());
        auto* mood = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
        // In a user text frame the description is the field's name and the text its value.
        mood->setDescription("MOOD");
        mood->setText("melancholic");
        file.ID3v2Tag(true)->addFrame(mood);
        ASSERT_TRUE(file.save());
    }
    const std::wstring flac = CopyFixture(folder, L"no-tags.flac", L"vorbis.flac");
    {
        TagLib::FileRef file(flac.c_str());
        TagLib::PropertyMap tags;
        tags.insert("MOOD", TagLib::StringList(TagLib::String("melancholic")));
        // Stored but not asked for in this test; the last check depends on that.
        tags.insert("ISRC", TagLib::StringList(TagLib::String("XX0000000001")));
        file.file()->setProperties(tags);
        ASSERT_TRUE(file.save());
    }
    const std::wstring m4a = CopyFixture(folder, L"no-tags.m4a", L"freeform.m4a");
    {
        TagLib::MP4::File file(m4a.c_str());
        // A freeform MP4 item is named by three parts after the dashes and colons scheme, and the
        // last part, MOOD, is the one the query's name has to match.
        file.tag()->setItem("----:com.apple.iTunes:MOOD", TagLib::MP4::Item(TagLib::StringList("melancholic")));
        ASSERT_TRUE(file.save());
    }
    // An attribute of a writer's own, which TagLib has no name for.
    const std::wstring wma = CopyFixture(folder, L"silence-1.wma", L"attribute.wma");
    {
        TagLib::ASF::File file(wma.c_str());
        // Written as "Mood", yet expected under the same upper-case key as the others, so the
        // spelling in the file must not matter.
        file.tag()->setAttribute("Mood", TagLib::ASF::Attribute(TagLib::String("melancholic")));
        ASSERT_TRUE(file.save());
    }
    const std::wstring moodKey = std::wstring(kMetaDataTagPrefix) + L"MOOD";
    for (const std::wstring& path : {mp3, flac, m4a, wma}) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        const ReadOutcome read = ReadMetaDataOfFile(path);
        ASSERT_EQ(S_OK, read.hr);
        EXPECT_EQ(L"melancholic", StringProperty(read.metaData.Get(), moodKey.c_str()));
    }
    // A field no query asked for is not kept.
    const ReadOutcome unasked = ReadMetaDataOfFile(flac);
    // The field is really in the file, and reading the FLAC above gave its mood, so an absent ISRC
    // shows a choice of the reader and not an unread tag.
    EXPECT_EQ(std::nullopt,
              StringProperty(unasked.metaData.Get(), (std::wstring(kMetaDataTagPrefix) + L"ISRC").c_str()));
}
