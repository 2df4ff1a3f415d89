// A file no content check confirms is given up after a bounded read, an Ogg's
// search for its last page is bounded alike, a file past the 2 GiB TagLib's
// offsets reach keeps its tags (and loses a length taken from its end), and a stopped search stops the read of the
// file it is in; shown by the bytes that went through the stream, over sparse
// files of gigabytes that cost no disk.
#include <gtest/gtest.h>
#include <taglib/apetag.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include "MediaTestSupport.h"
#include "host/dataservices/FileStreamReadStop.h"
#include "host/dataservices/KXDataServicesErrors.h"
#include "host/dataservices/MediaFormatReaders.h"
#include "KXPropertyKeys.h"
#include "support/UniqueResource.h"
#include "tests/common/RecordingLogger.h"

using namespace mediatest;
using Microsoft::WRL::ComPtr;

namespace {

constexpr ULONGLONG kGigabyte = 1ull << 30;
// What the content checks of every format read besides the budget.
constexpr unsigned long long kContentCheckBytes = 64 << 10;

// A stream as the plug-in gets one: from the host's URI access factory.
ComPtr<IStream> DataServicesStream(const std::wstring& path)
{
    ComPtr<IKXDSUriAccessFactory> factory;
    EXPECT_EQ(S_OK, ::CoCreateInstance(CLSID_KXDSUriAccessFactory, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&factory)));
    kx::UniqueBstr bstrPath(::SysAllocString(path.c_str()));
    kx::UniqueBstr kind(::SysAllocString(L"KXDS.Accessor.Stream"));
    kx::UniqueVariant accessor;
    ComPtr<IStream> stream;
    if (factory && SUCCEEDED(factory->GetAccessor(bstrPath.Get(), kind.Get(), &accessor))) {
        EXPECT_EQ(S_OK, accessor.punkVal->QueryInterface(IID_PPV_ARGS(&stream)));
    }
    return stream;
}

// An ID3v2.4 header that claims the largest size a tag can have (256 MB).
const std::vector<BYTE> kLargestId3v2Header = {'I', 'D', '3', 4, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F};

// Two MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz, 417 bytes each): the
// content check confirms the file, and TagLib then looks for the last frame
// from the end backwards, through everything that follows.
std::vector<BYTE> TwoMpegFrames()
{
    std::vector<BYTE> frames(2 * 417, 0);
    for (size_t at : {size_t{0}, size_t{417}}) {
        frames[at] = 0xFF;
        frames[at + 1] = 0xFB;
        frames[at + 2] = 0x90;
        frames[at + 3] = 0x64;
    }
    return frames;
}

std::string ToNarrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

struct ResumeReadsAtEnd
{
    ~ResumeReadsAtEnd() { ResumeFileStreamReads(); }
};

} // namespace

TEST(ReadBounds, UnconfirmedLargeFileIsGivenUpAfterABoundedRead)
{
    TemporaryFolder folder;
    const struct
    {
        const wchar_t* name;
        std::vector<BYTE> prefix;
    } cases[] = {
        {L"zeros.mp3", {}},
        {L"zeros.flac", {}},
        {L"largest-id3v2.mp3", kLargestId3v2Header},
    };
    for (const auto& fixture : cases) {
        SCOPED_TRACE(std::string(fixture.name, fixture.name + wcslen(fixture.name)));
        const std::wstring path = folder.Path() + L"\\" + fixture.name;
        MakeSparseFile(path, fixture.prefix, kGigabyte);
        const CountedStream counted = CountReads(DataServicesStream(path).Get());
        const ReadOutcome read = ReadMetaData(counted.stream.Get());
        EXPECT_EQ(KXDS_S_NOTMEDIA, read.hr);
        EXPECT_EQ(static_cast<LONGLONG>(kGigabyte), Int64Property(read.metaData.Get(), kMetaDataSize));
        // Also the bound of the memory a tag's read takes.
        EXPECT_LE(*counted.bytesRead, kUnconfirmedReadBudget + kContentCheckBytes);
    }
}

TEST(ReadBounds, StoppingReadsEndsTheReadOfTheFileInHand)
{
    const ResumeReadsAtEnd resume;
    TemporaryFolder folder;
    const std::wstring path = folder.Path() + L"\\frames-then-zeros.mp3";
    MakeSparseFile(path, TwoMpegFrames(), kGigabyte);

    // The engine stops the search once the reader has gone 64 KB into the file.
    constexpr unsigned long long kStopAfter = 64 << 10;
    const CountedStream counted = CountReads(DataServicesStream(path).Get(), false, [](unsigned long long bytesRead) {
        if (bytesRead >= kStopAfter) StopFileStreamReads();
    });
    const ReadOutcome stopped = ReadMetaData(counted.stream.Get());
    EXPECT_EQ(kStoppedReadFailure, stopped.hr);
    EXPECT_EQ(0, PropertyCount(stopped.metaData.Get()));
    EXPECT_LE(*counted.bytesRead, kStopAfter + (16 << 10));

    // Every stream refuses while stopped, and reads again once resumed.
    BYTE byte = 0;
    ULONG read = 0;
    EXPECT_EQ(kStoppedReadFailure, DataServicesStream(path)->Read(&byte, 1, &read));
    ResumeFileStreamReads();
    EXPECT_EQ(S_OK, DataServicesStream(path)->Read(&byte, 1, &read));
    EXPECT_EQ(1u, read);
}

// A file's start, then zeros: its last page (or frame) lies a gigabyte before
// the end, or past the 2 GiB that TagLib addresses.
TEST(ReadBounds, FilesWhoseLengthCannotBeReadKeepTheirTagsSizeAndTime)
{
    kx::test::RecordingLogger logger;
    ASSERT_EQ(S_OK, logger.Register());
    TemporaryFolder folder;
    const std::vector<BYTE> copperSky = FileBytes(SampleLibraryFile(L"Rock\\Copper Sky.ogg"));
    const std::vector<BYTE> eveningRaga = FileBytes(SampleLibraryFile(L"Classical\\Evening Raga.opus"));
    // An MP3 without a VBR header, whose length TagLib takes from its last frame.
    std::vector<BYTE> taggedFrames;
    {
        TagLib::ID3v2::Tag tag;
        tag.setTitle(L"Long Book");
        const TagLib::ByteVector rendered = tag.render();
        taggedFrames.assign(rendered.data(), rendered.data() + rendered.size());
        const std::vector<BYTE> frames = TwoMpegFrames();
        taggedFrames.insert(taggedFrames.end(), frames.begin(), frames.end());
    }
    const struct
    {
        const std::vector<BYTE>& start;
        const wchar_t* name;
        ULONGLONG size;
        const wchar_t* format;
        const wchar_t* title;
        const wchar_t* reason;
    } cases[] = {
        {copperSky, L"zeros-after.ogg", kGigabyte, L"Ogg Vorbis", L"Copper Sky",
         L"no last page within 4 MiB of its end"},
        {copperSky, L"past-2-GiB.ogg", 2049ull << 20, L"Ogg Vorbis", L"Copper Sky", L"larger than the 2 GiB"},
        {eveningRaga, L"past-2-GiB.opus", 3 * kGigabyte, L"Ogg Opus", L"Evening Raga", L"larger than the 2 GiB"},
        {taggedFrames, L"past-2-GiB.mp3", 3 * kGigabyte, L"MPEG", L"Long Book", L"larger than the 2 GiB"},
    };
    for (const auto& fixture : cases) {
        SCOPED_TRACE(std::string(fixture.name, fixture.name + wcslen(fixture.name)));
        const ReadOutcome whole = ReadMetaData(MemoryStream(fixture.start).Get());
        ASSERT_NE(std::nullopt, Int64Property(whole.metaData.Get(), kMetaDataDuration));
        const std::wstring path = folder.Path() + L"\\" + fixture.name;
        MakeSparseFile(path, fixture.start, fixture.size);
        logger.Clear();

        const CountedStream counted = CountReads(DataServicesStream(path).Get());
        const ReadOutcome read = ReadMetaData(counted.stream.Get());
        ASSERT_EQ(S_OK, read.hr);
        IKXCFMediaObjectMetaData* metaData = read.metaData.Get();
        EXPECT_EQ(fixture.format, FormatName(metaData));
        EXPECT_EQ(fixture.title, StringProperty(metaData, kMetaDataTitle));
        EXPECT_EQ(static_cast<LONGLONG>(fixture.size), Int64Property(metaData, kMetaDataSize));
        EXPECT_NE(std::nullopt, Int64Property(metaData, kMetaDataModified));
        EXPECT_EQ(LongProperty(whole.metaData.Get(), kMetaDataSampleRate), LongProperty(metaData, kMetaDataSampleRate));
        EXPECT_EQ(std::nullopt, Int64Property(metaData, kMetaDataDuration));
        EXPECT_EQ(std::nullopt, LongProperty(metaData, kMetaDataBitrate));
        EXPECT_LE(*counted.bytesRead, fixture.start.size() + kUnconfirmedReadBudget + kContentCheckBytes);

        const std::vector<kx::test::LoggerCall> writes = logger.Writes();
        ASSERT_EQ(1u, writes.size());
        EXPECT_EQ(kx::test::LoggerMethod::WriteWarning, writes[0].method);
        EXPECT_EQ(L"KXDataServices", writes[0].module);
        EXPECT_NE(std::wstring::npos, writes[0].message.find(L"'" + path + L"'")) << ToNarrow(writes[0].message);
        EXPECT_NE(std::wstring::npos, writes[0].message.find(fixture.reason)) << ToNarrow(writes[0].message);
    }
}

// The tags at the end of a file past the 2 GiB TagLib addresses are read from the file's own end.
TEST(ReadBounds, TagsAtTheEndOfAFilePastTwoGibAreRead)
{
    TemporaryFolder folder;
    const auto bytesOf = [](const TagLib::ByteVector& rendered) {
        return std::vector<BYTE>(rendered.data(), rendered.data() + rendered.size());
    };
    TagLib::ID3v1::Tag id3v1;
    id3v1.setTitle("Trailing Title");
    id3v1.setArtist("Trailing Artist");
    TagLib::APE::Tag ape;
    ape.setTitle("APE Title");
    ape.setArtist("APE Artist");
    std::vector<BYTE> both = bytesOf(ape.render());
    const std::vector<BYTE> id3v1Bytes = bytesOf(id3v1.render());
    both.insert(both.end(), id3v1Bytes.begin(), id3v1Bytes.end());
    const struct
    {
        const wchar_t* name;
        std::vector<BYTE> end;
        const wchar_t* title;
        const wchar_t* artist;
    } cases[] = {
        {L"id3v1-at-end.mp3", id3v1Bytes, L"Trailing Title", L"Trailing Artist"},
        {L"ape-at-end.mp3", bytesOf(ape.render()), L"APE Title", L"APE Artist"},
        {L"ape-then-id3v1.mp3", both, L"APE Title", L"APE Artist"},
    };
    for (const auto& fixture : cases) {
        SCOPED_TRACE(ToNarrow(fixture.name));
        const std::wstring path = folder.Path() + L"\\" + fixture.name;
        MakeSparseFile(path, TwoMpegFrames(), 3 * kGigabyte, fixture.end);
        const ReadOutcome read = ReadMetaData(DataServicesStream(path).Get());
        ASSERT_EQ(S_OK, read.hr);
        EXPECT_EQ(L"MPEG", FormatName(read.metaData.Get()));
        EXPECT_EQ(fixture.title, StringProperty(read.metaData.Get(), kMetaDataTitle));
        EXPECT_EQ(fixture.artist, StringProperty(read.metaData.Get(), kMetaDataCreator));
        EXPECT_EQ(static_cast<LONGLONG>(3 * kGigabyte), Int64Property(read.metaData.Get(), kMetaDataSize));
    }
}
