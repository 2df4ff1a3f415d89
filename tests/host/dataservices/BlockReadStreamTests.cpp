// The block-reading stream under TagLib's reads: the same bytes as the stream
// it reads, wherever the pieces fall, and a stopped search refused at every read.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlwapi.h>
#include <vector>
#include <wrl/client.h>
#include "host/dataservices/BlockReadStream.h"
#include "host/dataservices/FileStreamReadStop.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr ULONG kBlock = CBlockReadStream::kBlockSize;

std::vector<BYTE> Pattern(size_t size)
{
    std::vector<BYTE> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<BYTE>(i * 7 + i / 251);
    return bytes;
}

ComPtr<IStream> BlocksOver(const std::vector<BYTE>& bytes)
{
    ComPtr<IStream> memory;
    memory.Attach(::SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
    ComPtr<IStream> blocks;
    EXPECT_EQ(S_OK, OpenBlockReadStream(memory.Get(), &blocks));
    return blocks;
}

void SeekTo(IStream* stream, ULONGLONG position)
{
    LARGE_INTEGER target{};
    target.QuadPart = static_cast<LONGLONG>(position);
    ASSERT_EQ(S_OK, stream->Seek(target, STREAM_SEEK_SET, nullptr));
}

TEST(BlockReadStream, EveryPieceReadsTheBytesOfTheStreamBelow)
{
    const std::vector<BYTE> bytes = Pattern(3 * kBlock + 100);
    const ComPtr<IStream> stream = BlocksOver(bytes);
    struct Piece
    {
        ULONGLONG offset;
        ULONG size;
    };
    // In one block, across a boundary, the same bytes again, back to the
    // start, whole blocks and more, up to and past the end.
    const Piece pieces[] = {{0, 10},
                            {10, 100},
                            {kBlock - 4, 8},
                            {kBlock - 4, 8},
                            {0, 3},
                            {2 * kBlock + 1, 5},
                            {kBlock + 7, kBlock},
                            {5, 3 * kBlock},
                            {3 * kBlock, 100},
                            {3 * kBlock + 90, 20},
                            {3 * kBlock + 100, 4},
                            {5 * kBlock, 4}};
    for (const Piece& piece : pieces) {
        SCOPED_TRACE(testing::Message() << "offset " << piece.offset << ", size " << piece.size);
        SeekTo(stream.Get(), piece.offset);
        std::vector<BYTE> read(piece.size, 0xEE);
        ULONG done = 0;
        const HRESULT hr = stream->Read(read.data(), piece.size, &done);
        const size_t expected =
            piece.offset >= bytes.size() ? 0 : std::min<size_t>(piece.size, bytes.size() - piece.offset);
        EXPECT_EQ(expected == piece.size ? S_OK : S_FALSE, hr);
        ASSERT_EQ(expected, done);
        EXPECT_TRUE(std::equal(read.begin(), read.begin() + done, bytes.begin() + piece.offset));
        ULARGE_INTEGER position{};
        ASSERT_EQ(S_OK, stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &position));
        EXPECT_EQ(piece.offset + done, position.QuadPart);
    }
    ULARGE_INTEGER end{};
    ASSERT_EQ(S_OK, stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_END, &end));
    EXPECT_EQ(bytes.size(), end.QuadPart);
}

// A reader deep in a file must give up at its next read even when the bytes are at hand.
TEST(BlockReadStream, AStoppedSearchIsRefusedAtAReadOfBytesAlreadyAtHand)
{
    const ComPtr<IStream> stream = BlocksOver(Pattern(kBlock));
    BYTE piece[16] = {};
    ULONG done = 0;
    ASSERT_EQ(S_OK, stream->Read(piece, sizeof(piece), &done));
    StopFileStreamReads();
    const HRESULT stopped = stream->Read(piece, sizeof(piece), &done);
    ResumeFileStreamReads();
    EXPECT_EQ(kStoppedReadFailure, stopped);
    EXPECT_EQ(0u, done);
}

} // namespace
