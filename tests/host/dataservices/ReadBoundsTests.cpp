// A file no content check confirms is given up after a bounded read, and a
// stopped search stops the read of the file it is in; shown by the bytes that
// went through the stream, over sparse files of a gigabyte that cost no disk.
#include <gtest/gtest.h>
#include "MediaTestSupport.h"
#include "host/dataservices/FileStreamReadStop.h"
#include "host/dataservices/KXDataServicesErrors.h"
#include "host/dataservices/MediaFormatReaders.h"
#include "KXPropertyKeys.h"
#include "support/UniqueResource.h"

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
