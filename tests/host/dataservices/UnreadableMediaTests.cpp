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

// The length is passed in because the samples contain zero bytes, at which a count by terminator
// would stop too early.
std::vector<BYTE> Bytes(const char* text, size_t length)
{
    return std::vector<BYTE>(text, text + length);
}

// Lists the full paths of the files directly in the folder, in the order in which the system gives
// them. Subfolders are left out, and so are the entries for the folder itself and its parent,
// which carry the directory attribute too. A folder that cannot be searched gives an empty list.
std::vector<std::wstring> FilesIn(const std::wstring& folder)
{
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW entry{};
    kx::UniqueFindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (!find) return files;
    // FindFirstFileW has already filled the first entry, so the body runs once before the next one
    // is fetched.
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
    static const char kId3Header[] = "ID3\x04\0\0\0\0\x7f\x7f";
    static const char kOggPage[] = "OggS\0\x02\0\0";
    // From nothing at all over plain text and bare beginnings of FLAC, ID3v2 and Ogg data to a
    // block of zeros: each must give the same answer, whether or not its first bytes resemble a
    // known format.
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
        // Every read gets a stream of its own, so the position that one read leaves behind cannot
        // affect the next.
        const ReadOutcome read = ReadMetaData(stream.Get());
        EXPECT_EQ(KXDS_S_NOTMEDIA, read.hr);
        // A memory stream has no time: the size alone.
        EXPECT_EQ(1, PropertyCount(read.metaData.Get()));
        EXPECT_EQ(static_cast<LONGLONG>(bytes.size()), Int64Property(read.metaData.Get(), kMetaDataSize));
        EXPECT_EQ(L"", FormatName(read.metaData.Get()));

        const ReadOutcome blind = ReadMetaData(CountReads(MemoryStream(bytes).Get(), true).stream.Get());
        // The same bytes behind a stream that answers nothing must give an error instead of the
        // success code above, and not even the size may be set.
        EXPECT_EQ(KXDS_E_UNREADABLEMEDIA, blind.hr);
        EXPECT_EQ(0, PropertyCount(blind.metaData.Get()));
    }
}

TEST(UnreadableMedia, TextFileNamedLikeMusicIsNoMediaButHasSizeAndTime)
{
    TemporaryFolder folder;
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    ASSERT_TRUE(::GetFileAttributesExW(SampleLibraryFile(L"INDEX.md").c_str(), GetFileExInfoStandard, &attributes));
    // Windows gives the size in two halves of 32 bits. The upper one is widened before the shift,
    // as shifting a 32-bit value by 32 is undefined.
    const LONGLONG size = (static_cast<LONGLONG>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
    for (const wchar_t* name : {L"notes.mp3", L"notes.flac", L"notes.m4a", L"notes.wma", L"notes.id3", L"notes.md"}) {
        SCOPED_TRACE(std::string(name, name + wcslen(name)));
        const std::wstring path = folder.Path() + L"\\" + name;
        ASSERT_TRUE(::CopyFileW(SampleLibraryFile(L"INDEX.md").c_str(), path.c_str(), FALSE));
        // The times are taken from the copy itself, so the test does not depend on what copying
        // does to them.
        WIN32_FILE_ATTRIBUTE_DATA copied{};
        ASSERT_TRUE(::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &copied));
        const ReadOutcome read = ReadMetaDataOfFile(path);
        EXPECT_EQ(KXDS_S_NOTMEDIA, read.hr);
        EXPECT_EQ(L"", FormatName(read.metaData.Get()));
        EXPECT_EQ(size, Int64Property(read.metaData.Get(), kMetaDataSize));
        const FILETIME& written = copied.ftLastWriteTime;
        // FILETIME is split in the same way and is not aligned for a cast to 64 bits, so its
        // halves are joined by hand.
        const ULONGLONG ticks = (static_cast<ULONGLONG>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
        EXPECT_EQ(static_cast<LONGLONG>(ticks), Int64Property(read.metaData.Get(), kMetaDataModified));
        // No title stands in for a file that is no media: default-field searches ignore it.
        EXPECT_EQ(std::nullopt, StringProperty(read.metaData.Get(), kMetaDataTitleOrFileName));
        // Size and modification time are the two, so any further property on a file that is no
        // media fails here.
        EXPECT_EQ(2, PropertyCount(read.metaData.Get()));
    }
}

TEST(UnreadableMedia, EveryTagLibTestFilePassesWithoutHarm)
{
    const std::vector<std::wstring> files = FilesIn(TagLibTestDataFolder());
    // With a wrong folder the list would be empty and the loop would pass without having read a
    // single file.
    ASSERT_FALSE(files.empty());
    for (const std::wstring& path : files) {
        const ReadOutcome read = ReadMetaDataOfFile(path);
        // Either of the two success codes will do, as the folder may hold files that are no
        // readable media. Any failure code counts as an error, and a crash or a hang would show by
        // itself.
        EXPECT_TRUE(read.hr == S_OK || read.hr == KXDS_S_NOTMEDIA)
            << std::string(path.begin(), path.end()) << " gave 0x" << std::hex << read.hr;
    }
}

TEST(UnreadableMedia, MissingStreamOrObjectIsRefused)
{
    Microsoft::WRL::ComPtr<IKXDSMetaDataFactoryRegistry> registry;
    ASSERT_EQ(S_OK,
              ::CoCreateInstance(CLSID_KXDSMetaDataFactoryRegistry, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&registry)));
    // This read serves only to get a metadata object to pass on; its result is not looked at.
    const ReadOutcome empty = ReadMetaData(MemoryStream({}).Get());
    // One argument is null at a time, so each of the two checks has to work without the other.
    EXPECT_EQ(E_POINTER, registry->ReadMetaData(0, nullptr, empty.metaData.Get()));
    EXPECT_EQ(E_POINTER, registry->ReadMetaData(0, MemoryStream({}).Get(), nullptr));
}
