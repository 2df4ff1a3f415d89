// What TagLib cannot read still answers the file's own size and time, with a
// success code of its own and no format name; malformed files never crash or
// hang the reader. Only a stream that tells nothing at all fails.
#include <gtest/gtest.h>
#include <cstring>
#include "MediaTestSupport.h"
#include "host/dataservices/KXDataServicesErrors.h"
#include "KXPropertyKeys.h"
#include "support/UniqueResource.h"

using namespace mediatest;

namespace {

// The length is passed in because the samples hold NUL bytes: taken as a C string, kFlacMagic
// would end after its first four letters and the rest of its eight bytes would be lost.
std::vector<BYTE> Bytes(const char* text, size_t length)
{
    return std::vector<BYTE>(text, text + length);
}

// Looks at one folder only and leaves its subfolders out. A folder that is missing or cannot be
// listed gives an empty list, not a failure, so the caller has to check for that.
std::vector<std::wstring> FilesIn(const std::wstring& folder)
{
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW entry{};
    kx::UniqueFindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (!find) return files;
    // FindFirstFileW has already filled in the first entry, so it is handled before the next one
    // is asked for. The entries "." and ".." carry the directory attribute and drop out with the
    // subfolders.
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(folder + L"\\" + entry.cFileName);
    } while (::FindNextFileW(find.Get(), &entry));
    return files;
}

} // namespace

TEST(UnreadableMedia, GarbageAndTruncatedStreamsHoldOnlyTheirSize)
{
    static const char kText[] = "This is a plain text file, not a piece of music at all.";
    static const char kFlacMagic[] = "fLaC\0\0\0\x22";
    // A bare ID3v2.4 header. Its last four bytes give the tag's size with seven bits to a byte, so
    // 0, 0, 7f, 7f announce 127 * 128 + 127 = 16383 bytes, of which not one follows.
    static const char kId3Header[] = "ID3\x04\0\0\0\0\x7f\x7f";
    static const char kOggPage[] = "OggS\0\x02\0\0";
    const std::vector<BYTE> cases[] = {
        {},
        Bytes(kText, sizeof(kText) - 1),
        Bytes(kFlacMagic, sizeof(kFlacMagic) - 1),
        Bytes(kId3Header, sizeof(kId3Header) - 1),
        Bytes(kOggPage, sizeof(kOggPage) - 1),
        std::vector<BYTE>(4096, 0),
    };
    for (const std::vector<BYTE>& bytes : cases) {
        SCOPED_TRACE(std::string(bytes.begin(), bytes.end()));
        const auto stream = MemoryStream(bytes);
        const ReadOutcome read = ReadMetaData(stream.Get());
        EXPECT_EQ(KXDS_S_NOTMEDIA, read.hr);
        // A memory stream has no time: the size alone.
        EXPECT_EQ(1, PropertyCount(read.metaData.Get()));
        // The empty stream is held to this too: its size is stored as 0 and not left out, so the
        // count above is 1 for it as well.
        EXPECT_EQ(static_cast<LONGLONG>(bytes.size()), Int64Property(read.metaData.Get(), kMetaDataSize));
        EXPECT_EQ(L"", FormatName(read.metaData.Get()));

        // The same bytes through the stream that CountReads makes with true must end in a failure
        // code and leave not one property behind, where the plain stream gave a success code and
        // its size.
        const ReadOutcome blind = ReadMetaData(CountReads(MemoryStream(bytes).Get(), true).stream.Get());
        EXPECT_EQ(KXDS_E_UNREADABLEMEDIA, blind.hr);
        EXPECT_EQ(0, PropertyCount(blind.metaData.Get()));
    }
}

TEST(UnreadableMedia, TextFileNamedLikeMusicIsNoMediaButHasSizeAndTime)
{
    TemporaryFolder folder;
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    ASSERT_TRUE(::GetFileAttributesExW(SampleLibraryFile(L"INDEX.md").c_str(), GetFileExInfoStandard, &attributes));
    const LONGLONG size = (static_cast<LONGLONG>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
    for (const wchar_t* name : {L"notes.mp3", L"notes.flac", L"notes.m4a", L"notes.wma", L"notes.id3", L"notes.md"}) {
        SCOPED_TRACE(std::string(name, name + wcslen(name)));
        const std::wstring path = folder.Path() + L"\\" + name;
        ASSERT_TRUE(::CopyFileW(SampleLibraryFile(L"INDEX.md").c_str(), path.c_str(), FALSE));
        // The expected time is taken from the copy, the file that is read below. The size can come
        // from the source, since a copy holds the same number of bytes.
        WIN32_FILE_ATTRIBUTE_DATA copied{};
        ASSERT_TRUE(::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &copied));
        const ReadOutcome read = ReadMetaDataOfFile(path);
        EXPECT_EQ(KXDS_S_NOTMEDIA, read.hr);
        EXPECT_EQ(L"", FormatName(read.metaData.Get()));
        EXPECT_EQ(size, Int64Property(read.metaData.Get(), kMetaDataSize));
        const FILETIME& written = copied.ftLastWriteTime;
        // A FILETIME is one 64-bit count split into two halves. The high half is widened before
        // the shift, as shifting a 32-bit value by 32 is undefined.
        const ULONGLONG ticks = (static_cast<ULONGLONG>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
        EXPECT_EQ(static_cast<LONGLONG>(ticks), Int64Property(read.metaData.Get(), kMetaDataModified));
        // No title stands in for a file that is no media: default-field searches ignore it.
        EXPECT_EQ(std::nullopt, StringProperty(read.metaData.Get(), kMetaDataTitleOrFileName));
        // Size and time were checked above, so a count of 2 shows that nothing else was stored,
        // whichever extension the text carries.
        EXPECT_EQ(2, PropertyCount(read.metaData.Get()));
    }
}

TEST(UnreadableMedia, EveryTagLibTestFilePassesWithoutHarm)
{
    const std::vector<std::wstring> files = FilesIn(TagLibTestDataFolder());
    // Without this the loop would run over nothing and the test would pass with no file read.
    ASSERT_FALSE(files.empty());
    for (const std::wstring& path : files) {
        const ReadOutcome read = ReadMetaDataOfFile(path);
        // Which of the two codes a file gives is left open, as this test only rules out failure
        // codes, crashes and hangs.
        EXPECT_TRUE(read.hr == S_OK || read.hr == KXDS_S_NOTMEDIA)
            << std::string(path.begin(), path.end()) << " gave 0x" << std::hex << read.hr;
    }
}

TEST(UnreadableMedia, MissingStreamOrObjectIsRefused)
{
    Microsoft::WRL::ComPtr<IKXDSMetaDataFactoryRegistry> registry;
    ASSERT_EQ(S_OK,
              ::CoCreateInstance(CLSID_KXDSMetaDataFactoryRegistry, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&registry)));
    // This read serves only to get a valid property object, so that in the next call the stream is
    // the one null argument. The call after it turns that round.
    const ReadOutcome empty = ReadMetaData(MemoryStream({}).Get());
    EXPECT_EQ(E_POINTER, registry->ReadMetaData(0, nullptr, empty.metaData.Get()));
    EXPECT_EQ(E_POINTER, registry->ReadMetaData(0, MemoryStream({}).Get(), nullptr));
}

namespace {

using MediaBytes = std::vector<BYTE>;

void AppendBigEndian(MediaBytes& bytes, uint32_t value)
{
    // The shift is signed so that the loop can end: after 0 it becomes -8, where an unsigned one
    // would wrap round to a huge value. The value 16 comes out as 0, 0, 0, 16.
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<BYTE>(value >> shift));
}

// A title, then the frames, in an ID3v2.4 tag before an MP3's frames.
MediaBytes TitledMp3(const MediaBytes& frames)
{
    // The leading 3 marks the text as UTF-8 in ID3v2.4. The title stands before the other frames,
    // so a reader that stops at its bound has already met it.
    MediaBytes tagFrames = Id3v24Frame("TIT2", {3, 'T', 'i', 't', 'l', 'e'});
    tagFrames.insert(tagFrames.end(), frames.begin(), frames.end());
    return Id3v24Mp3(tagFrames);
}

// Chapters, each holding the next as its embedded frame.
MediaBytes NestedChapters(uint32_t levels)
{
    constexpr uint32_t kChapterFields = 18; // "c", its NUL, and four times of four bytes
    MediaBytes frames;
    for (uint32_t level = 0; level < levels; ++level) {
        // A frame's size leaves out its own 10-byte header but covers every chapter inside it.
        // With two levels the outer size is 2 * 28 - 10 = 46, its 18 bytes of fields and the whole
        // 28-byte inner chapter; the inner size is 18. The sizes alone make the nesting, so
        // nothing has to be written after the last chapter.
        const MediaBytes header = Id3v24FrameHeader("CHAP", (levels - level) * (10 + kChapterFields) - 10);
        frames.insert(frames.end(), header.begin(), header.end());
        frames.push_back('c');
        frames.insert(frames.end(), kChapterFields - 1, 0);
    }
    return frames;
}

MediaBytes TinyFrames(uint32_t count)
{
    MediaBytes frames;
    for (uint32_t i = 0; i < count; ++i) {
        // The one byte of content is the text encoding, with no text after it. That keeps 200000
        // frames small in bytes while each is still a frame to be read.
        const MediaBytes frame = Id3v24Frame("TXXX", {3});
        frames.insert(frames.end(), frame.begin(), frame.end());
    }
    return frames;
}

// An MP4 of a file type atom, then an atom around levels of the atom inside.
MediaBytes NestedAtoms(const char* outer, const char* inner, uint32_t levels)
{
    MediaBytes file;
    AppendBigEndian(file, 16);
    file.insert(file.end(), {'f', 't', 'y', 'p', 'M', '4', 'A', ' ', 0, 0, 0, 0});
    // An atom's size counts its own eight bytes, the size and the four-letter name. For two levels
    // the outer atom says 24 and the inner ones 16 and 8, so the innermost is empty and all of
    // them end together at the end of the file.
    AppendBigEndian(file, 8 + 8 * levels);
    file.insert(file.end(), outer, outer + 4);
    for (uint32_t level = 0; level < levels; ++level) {
        AppendBigEndian(file, 8 * (levels - level));
        file.insert(file.end(), inner, inner + 4);
    }
    return file;
}

} // namespace

// Nesting that TagLib read with a call per level, and entries by the million,
// each an object: read to their bounds, past which they are passed over.
TEST(UnreadableMedia, DeepNestingAndCountlessEntriesCrashNothing)
{
    const struct
    {
        const wchar_t* name;
        MediaBytes bytes;
        std::optional<std::wstring> title;
    } cases[] = {
        {L"nested-chapters.mp3", TitledMp3(NestedChapters(10000)), L"Title"},
        {L"tiny-frames.mp3", TitledMp3(TinyFrames(200000)), L"Title"},
        {L"nested-moov.m4a", NestedAtoms("moov", "moov", 30000), std::nullopt},
        {L"nested-udta.m4a", NestedAtoms("moov", "udta", 30000), std::nullopt},
        {L"nested-trak.m4a", NestedAtoms("moov", "trak", 30000), std::nullopt},
    };
    for (const auto& fixture : cases) {
        SCOPED_TRACE(std::string(fixture.name, fixture.name + wcslen(fixture.name)));
        const ReadOutcome read = ReadMetaData(MemoryStream(fixture.bytes).Get());
        EXPECT_TRUE(read.hr == S_OK || read.hr == KXDS_S_NOTMEDIA) << std::hex << read.hr;
        // The MP3s must keep the title in front of their excess frames. The MP4s hold no title at
        // all, so none may turn up.
        EXPECT_EQ(fixture.title, StringProperty(read.metaData.Get(), kMetaDataTitle));
        EXPECT_EQ(static_cast<LONGLONG>(fixture.bytes.size()), Int64Property(read.metaData.Get(), kMetaDataSize));
    }
}

// 128 MB of empty chunks after a WAV's own: some 16 million entries, which took
// 2.5 GB of the 32-bit process's 2 GB, now a bounded few.
TEST(UnreadableMedia, AWavOfCountlessEmptyChunksKeepsItsTags)
{
    TemporaryFolder folder;
    const std::wstring path = folder.Path() + L"\\empty-chunks.wav";
    ASSERT_TRUE(::CopyFileW(SampleLibraryFile(L"Rock\\Garage Demo.wav").c_str(), path.c_str(), FALSE));
    const std::optional<std::wstring> title = StringProperty(ReadMetaDataOfFile(path).metaData.Get(), kMetaDataTitle);
    // Two missing titles would compare equal at the end, so the sample has to have one before the
    // chunks are added.
    ASSERT_NE(std::nullopt, title);
    {
        // Append access alone makes each write land at the end of the file without a seek. The
        // handle shares nothing, so the braces close it before the file is read again.
        const kx::UniqueHandle file(
            ::CreateFileW(path.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        // One block is 65536 bytes, or 8192 chunks of a name and a zero size. Written 2048 times,
        // that makes 134217728 bytes and 16777216 chunks.
        MediaBytes block;
        while (block.size() < (64 << 10)) block.insert(block.end(), {'J', 'U', 'N', 'K', 0, 0, 0, 0});
        for (int i = 0; i < 2048; ++i) {
            DWORD written = 0;
            ASSERT_TRUE(::WriteFile(file.Get(), block.data(), static_cast<DWORD>(block.size()), &written, nullptr));
        }
    }
    const ReadOutcome read = ReadMetaDataOfFile(path);
    ASSERT_EQ(S_OK, read.hr);
    EXPECT_EQ(L"WAV", FormatName(read.metaData.Get()));
    EXPECT_EQ(title, StringProperty(read.metaData.Get(), kMetaDataTitle));
}
