// What TagLib cannot read fails ReadMetaData with a code of its own and leaves
// the metadata object empty; malformed files never crash or hang the reader.
#include <gtest/gtest.h>
#include <cstring>
#include "MediaTestSupport.h"
#include "host/dataservices/KXDataServicesErrors.h"
#include "support/UniqueResource.h"

using namespace mediatest;

namespace {

std::vector<BYTE> Bytes(const char* text, size_t length)
{
    return std::vector<BYTE>(text, text + length);
}

std::vector<std::wstring> FilesIn(const std::wstring& folder)
{
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW entry{};
    kx::UniqueFindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (!find) return files;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(folder + L"\\" + entry.cFileName);
    } while (::FindNextFileW(find.Get(), &entry));
    return files;
}

} // namespace

TEST(UnreadableMedia, GarbageAndTruncatedStreamsFail)
{
    static const char kText[] = "This is a plain text file, not a piece of music at all.";
    static const char kFlacMagic[] = "fLaC\0\0\0\x22";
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
        EXPECT_EQ(KXDS_E_UNREADABLEMEDIA, read.hr);
        EXPECT_EQ(0, PropertyCount(read.metaData.Get()));
        EXPECT_EQ(L"", FormatName(read.metaData.Get()));
    }
}

TEST(UnreadableMedia, TextFileNamedLikeMusicFails)
{
    TemporaryFolder folder;
    for (const wchar_t* name : {L"notes.mp3", L"notes.flac", L"notes.m4a", L"notes.wma"}) {
        const std::wstring path = folder.Path() + L"\\" + name;
        ASSERT_TRUE(::CopyFileW(SampleLibraryFile(L"INDEX.md").c_str(), path.c_str(), FALSE));
        EXPECT_EQ(KXDS_E_UNREADABLEMEDIA, ReadMetaDataOfFile(path).hr) << std::string(name, name + wcslen(name));
    }
}

TEST(UnreadableMedia, EveryTagLibTestFilePassesWithoutHarm)
{
    const std::vector<std::wstring> files = FilesIn(TagLibTestDataFolder());
    ASSERT_FALSE(files.empty());
    for (const std::wstring& path : files) {
        const ReadOutcome read = ReadMetaDataOfFile(path);
        EXPECT_TRUE(read.hr == S_OK || read.hr == KXDS_E_UNREADABLEMEDIA)
            << std::string(path.begin(), path.end()) << " gave 0x" << std::hex << read.hr;
    }
}

TEST(UnreadableMedia, MissingStreamOrObjectIsRefused)
{
    Microsoft::WRL::ComPtr<IKXDSMetaDataFactoryRegistry> registry;
    ASSERT_EQ(S_OK, ::CoCreateInstance(CLSID_KXDSMetaDataFactoryRegistry, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&registry)));
    const ReadOutcome empty = ReadMetaData(MemoryStream({}).Get());
    EXPECT_EQ(E_POINTER, registry->ReadMetaData(0, nullptr, empty.metaData.Get()));
    EXPECT_EQ(E_POINTER, registry->ReadMetaData(0, MemoryStream({}).Get(), nullptr));
}
