// Files no reader reads are known by name and never opened for their
// metadata, which is still their size and time; every other name is read by
// content as before.
#include <gtest/gtest.h>
#include <cwctype>
#include <vector>
#include <wrl/client.h>
#include "KXDataServices.h"
#include "KXPropertyKeys.h"
#include "MediaTestSupport.h"
#include "host/dataservices/KXDataServicesErrors.h"
#include "host/dataservices/DocumentFormatReaders.h"
#include "host/dataservices/MediaFormatReaders.h"
#include "host/dataservices/NamesNoReaderReads.h"
#include "support/UniqueResource.h"

using Microsoft::WRL::ComPtr;
using namespace mediatest;

namespace {

TEST(NamesNoReaderReads, OnlyAnExtensionNoReaderListsIsPassedOver)
{
    const struct
    {
        const wchar_t* name;
        bool passedOver;
    } cases[] = {
        {L"notes.txt", true},
        {L"main.c", true},
        {L"Z:\\music.d\\icon.svg", true},
        {L"song.flac.bak", true},
        {L".profile", true},
        {L"song.mp3", false},
        {L"SONG.FLAC", false},
        {L"Z:\\music.d\\track01", false},
        {L"track01", false},
        {L"song.", false},
        {L"song.flac ", false},
        {L"x.mp\u00e9", true},
        {L"x.longerthanany", true},
        {L"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name != nullptr ? std::string(c.name, c.name + wcslen(c.name)) : std::string("(null)"));
        EXPECT_EQ(c.passedOver, NoReaderReadsName(c.name));
    }
    // Every extension a reader lists, in any case, is read.
    std::vector<const wchar_t* const*> lists;
    for (size_t index = 0; index < MediaFormatCount(); ++index) lists.push_back(GetMediaFormat(index).extensions);
    for (size_t index = 0; index < DocumentFormatCount(); ++index) {
        lists.push_back(GetDocumentFormat(index).extensions);
    }
    for (const wchar_t* const* extensions : lists) {
        for (const wchar_t* const* known = extensions; *known != nullptr; ++known) {
            std::wstring name = std::wstring(L"Z:\\a\\x.") + *known;
            for (size_t i = name.size() - wcslen(*known) + 1; i < name.size(); i += 2) name[i] = towlower(name[i]);
            EXPECT_FALSE(NoReaderReadsName(name.c_str())) << std::string(name.begin(), name.end());
        }
    }
}

// A stream of the URI access factory, as the plug-in asks for one.
ComPtr<IStream> AccessorStream(const std::wstring& path)
{
    ComPtr<IKXDSUriAccessFactory> factory;
    EXPECT_EQ(S_OK, ::CoCreateInstance(CLSID_KXDSUriAccessFactory, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&factory)));
    kx::UniqueBstr pathText(::SysAllocString(path.c_str()));
    kx::UniqueBstr kind(::SysAllocString(L"KXDS.Accessor.Stream"));
    kx::UniqueVariant accessor;
    ComPtr<IStream> stream;
    if (factory && SUCCEEDED(factory->GetAccessor(pathText.Get(), kind.Get(), &accessor))) {
        accessor.punkVal->QueryInterface(IID_PPV_ARGS(&stream));
    }
    return stream;
}

LONGLONG Ticks(const FILETIME& time)
{
    return static_cast<LONGLONG>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

// The same FLAC under three names: read by content under a media extension
// and under none; under another extension never opened (deleted before the
// read, it is still unopened after it), with the same size and time.
TEST(NamesNoReaderReads, AMisnamedFlacIsReadUnlessItsNameRulesItOut)
{
    TemporaryFolder folder;
    const struct
    {
        const wchar_t* name;
        HRESULT hr;
        const wchar_t* format;
    } cases[] = {
        {L"flac.mp3", S_OK, L"FLAC"},
        {L"flac", S_OK, L"FLAC"},
        {L"flac.txt", KXDS_S_NOTMEDIA, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        const std::wstring path = folder.Path() + L"\\" + c.name;
        ASSERT_TRUE(::CopyFileW(SampleLibraryFile(L"World\\Kalimera.flac").c_str(), path.c_str(), FALSE));
        WIN32_FILE_ATTRIBUTE_DATA attributes{};
        ASSERT_TRUE(::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes));
        const ComPtr<IStream> stream = AccessorStream(path);
        ASSERT_NE(nullptr, stream.Get());
        const bool passedOver = c.hr == KXDS_S_NOTMEDIA;
        if (passedOver) {
            EXPECT_TRUE(::DeleteFileW(path.c_str()));
        }
        const ReadOutcome read = ReadMetaData(stream.Get());
        EXPECT_EQ(c.hr, read.hr);
        EXPECT_EQ(c.format, FormatName(read.metaData.Get()));
        EXPECT_EQ((static_cast<LONGLONG>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow,
                  Int64Property(read.metaData.Get(), kMetaDataSize));
        EXPECT_EQ(Ticks(attributes.ftLastWriteTime), Int64Property(read.metaData.Get(), kMetaDataModified));
        if (!passedOver) continue;
        char byte = 0;
        EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), stream->Read(&byte, 1, nullptr))
            << "an open file would still be read";
    }
}

// Unopened, the stream still reads and seeks as any: its first use opens the file.
TEST(NamesNoReaderReads, AnUnopenedStreamOpensWhenRead)
{
    TemporaryFolder folder;
    const std::wstring path = folder.Path() + L"\\notes.txt";
    {
        kx::UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(file.Get(), "0123456789", 10, &written, nullptr));
    }
    ComPtr<IStream> stream = AccessorStream(path);
    ASSERT_NE(nullptr, stream.Get());
    LARGE_INTEGER move{};
    move.QuadPart = -4;
    ULARGE_INTEGER position{};
    EXPECT_EQ(S_OK, stream->Seek(move, STREAM_SEEK_END, &position));
    EXPECT_EQ(6u, position.QuadPart);
    char buffer[8] = {};
    ULONG read = 0;
    EXPECT_EQ(S_FALSE, stream->Read(buffer, sizeof(buffer), &read));
    EXPECT_EQ(std::string("6789"), std::string(buffer, read));
    // Opened now, and still shared: the file can go.
    EXPECT_TRUE(::DeleteFileW(path.c_str()));
    stream.Reset();

    const ComPtr<IStream> gone = AccessorStream(path);
    EXPECT_EQ(nullptr, gone.Get()) << "a missing file fails at once, as the open would";
}

} // namespace
