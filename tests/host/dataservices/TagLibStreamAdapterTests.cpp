// TagLib sees the IStream as a read-only file: it can parse through it but
// never change the bytes, and malformed sizes cannot make it allocate wildly.
#include <gtest/gtest.h>
#include <climits>
#include <utility>
#include <taglib/id3v2framefactory.h>
#include <taglib/mpegfile.h>
#include "MediaTestSupport.h"
#include "host/dataservices/FileStream.h"
#include "host/dataservices/FileStreamReadStop.h"
#include "host/dataservices/TagLibStreamAdapter.h"

using namespace mediatest;

namespace {

std::vector<BYTE> StreamBytes(IStream* stream)
{
    STATSTG stat{};
    EXPECT_EQ(S_OK, stream->Stat(&stat, STATFLAG_NONAME));
    std::vector<BYTE> bytes(static_cast<size_t>(stat.cbSize.QuadPart));
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    if (!bytes.empty()) stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    bytes.resize(read);
    return bytes;
}

} // namespace

TEST(TagLibStreamAdapter, SavingThroughItFailsAndChangesNothing)
{
    const auto stream = OpenFileStream(SampleLibraryFile(L"Rock\\Paper Moon.mp3"));
    const std::vector<BYTE> before = StreamBytes(stream.Get());
    TagLibStreamAdapter adapter(stream.Get(), L"Paper Moon.mp3");
    TagLib::MPEG::File file(&adapter, TagLib::ID3v2::FrameFactory::instance(), false);
    ASSERT_TRUE(file.isValid());
    EXPECT_EQ(TagLib::String("Paper Moon"), file.tag()->title());

    file.tag()->setTitle("Changed");
    EXPECT_FALSE(file.save());
    EXPECT_EQ(before, StreamBytes(stream.Get()));
}

TEST(TagLibStreamAdapter, ReadsAndSeeksLikeAFile)
{
    const auto stream = MemoryStream({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
    TagLibStreamAdapter adapter(stream.Get(), L"");
    EXPECT_TRUE(adapter.readOnly());
    EXPECT_EQ(10, adapter.length());

    adapter.seek(-3, TagLib::IOStream::End);
    EXPECT_EQ(TagLib::ByteVector("789"), adapter.readBlock(1u << 30)); // a huge request ends at the end
    EXPECT_EQ(10, adapter.tell());
    adapter.seek(-20, TagLib::IOStream::Current); // before the start: refused
    EXPECT_EQ(10, adapter.tell());
    adapter.seek(2, TagLib::IOStream::Beginning);
    EXPECT_EQ(TagLib::ByteVector("23"), adapter.readBlock(2));
    adapter.seek(1, TagLib::IOStream::Current);
    EXPECT_EQ(TagLib::ByteVector("56"), adapter.readBlock(2));
    adapter.seek(5, TagLib::IOStream::End); // past the end: allowed, reads nothing
    EXPECT_EQ(15, adapter.tell());
    EXPECT_TRUE(adapter.readBlock(4).isEmpty());
}

TEST(TagLibStreamAdapter, ReadingEndsAtTheBudgetOrAtTheFirstFailedRead)
{
    const auto stream = MemoryStream({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
    TagLibStreamAdapter limited(stream.Get(), L"", 10);
    EXPECT_EQ(TagLib::ByteVector("01"), limited.readBlock(2));
    limited.LimitReading(3);
    EXPECT_EQ(TagLib::ByteVector("234"), limited.readBlock(5));
    EXPECT_TRUE(limited.BudgetSpent());
    EXPECT_TRUE(limited.readBlock(1).isEmpty());
    EXPECT_EQ(5u, limited.BytesRead());
    EXPECT_EQ(S_OK, limited.ReadFailure());

    // A read that fails (here: reading is stopped) ends the reading for good.
    Microsoft::WRL::ComPtr<IStream> file;
    ASSERT_EQ(S_OK, ::OpenFileStream(SampleLibraryFile(L"Welcome.mp3").c_str(), &file));
    TagLibStreamAdapter adapter(file.Get(), L"Welcome.mp3");
    EXPECT_EQ(TagLib::ByteVector("ID3"), adapter.readBlock(3));
    StopFileStreamReads();
    EXPECT_TRUE(adapter.readBlock(3).isEmpty());
    ResumeFileStreamReads();
    EXPECT_EQ(kStoppedReadFailure, adapter.ReadFailure());
    EXPECT_TRUE(adapter.readBlock(3).isEmpty());
    EXPECT_EQ(3u, adapter.BytesRead());
}

TEST(TagLibStreamAdapter, SearchesFromTheEndStopAtTheirBudgetAndLongStreamsAreShownInPart)
{
    const auto stream = MemoryStream({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
    TagLibStreamAdapter adapter(stream.Get(), L"", 10);
    EXPECT_FALSE(adapter.Truncated());
    adapter.seek(8, TagLib::IOStream::Beginning);
    EXPECT_EQ(TagLib::ByteVector("89"), adapter.readBlock(2));
    adapter.LimitBackwardReading(3);
    for (const auto& [at, expected] : {std::pair<long, const char*>{6, "67"}, {4, "4"}, {2, ""}}) {
        adapter.seek(at, TagLib::IOStream::Beginning);
        EXPECT_EQ(TagLib::ByteVector(expected), adapter.readBlock(2)) << at;
    }
    EXPECT_TRUE(adapter.BackwardScanCut());
    // Reading on from where the last read started is no search backwards.
    adapter.seek(5, TagLib::IOStream::Beginning);
    EXPECT_EQ(TagLib::ByteVector("56"), adapter.readBlock(2));
    EXPECT_FALSE(adapter.BudgetSpent());

    // TagLib adds to offsets near the end: past 2 GiB it sees the start, with room to spare.
    TagLibStreamAdapter large(stream.Get(), L"", 3ull << 30);
    EXPECT_TRUE(large.Truncated());
    EXPECT_EQ(LONG_MAX - (1l << 20), large.length());
}
