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

// The first half checks fixed names against a table. The second builds names from the extension
// lists of the media and document readers, so an extension added to either is covered without a
// new row here.
TEST(NamesNoReaderReads, OnlyAnExtensionNoReaderListsIsPassedOver)
{
    // Only what follows the last dot of the file's own name counts: song.flac.bak goes by bak, and
    // the dot in music.d gives track01 no extension. A name with nothing after its dot, a trailing
    // space, no text or a null pointer is not passed over.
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
        // The null row needs its own label, since wcslen cannot take a null pointer.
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
        // Each list ends with a null pointer, which stops this loop.
        for (const wchar_t* const* known = extensions; *known != nullptr; ++known) {
            std::wstring name = std::wstring(L"Z:\\a\\x.") + *known;
            // Lowers every second letter, starting at the extension's second: a listed FLAC starts
            // at index 7 of the name, so indexes 8 and 10 change and FlAc is tried.
            for (size_t i = name.size() - wcslen(*known) + 1; i < name.size(); i += 2) name[i] = towlower(name[i]);
            EXPECT_FALSE(NoReaderReadsName(name.c_str())) << std::string(name.begin(), name.end());
        }
    }
}

LONGLONG Ticks(const FILETIME& time)
{
    // The high half is widened before the shift, because shifting a 32-bit DWORD by 32 is
    // undefined.
    return static_cast<LONGLONG>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

// The same FLAC under three names: read by content under a media extension
// and under none; under another extension not read at all, with the same
// size and time.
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
        // The expected size and time come from the copy itself, independently of the reader under
        // test.
        ASSERT_TRUE(::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes));
        const CountedStream counted = CountReads(OpenFileStream(path).Get());
        const ReadOutcome read = ReadMetaData(counted.stream.Get());
        EXPECT_EQ(c.hr, read.hr);
        EXPECT_EQ(c.format, FormatName(read.metaData.Get()));
        EXPECT_EQ((static_cast<LONGLONG>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow,
                  Int64Property(read.metaData.Get(), kMetaDataSize));
        EXPECT_EQ(Ticks(attributes.ftLastWriteTime), Int64Property(read.metaData.Get(), kMetaDataModified));
        // Comparing two booleans checks both directions: flac.txt must read exactly 0 bytes, and
        // the other two names must read at least one. The count is looked at only after the read
        // has finished.
        EXPECT_EQ(c.hr == KXDS_S_NOTMEDIA, *counted.bytesRead == 0) << *counted.bytesRead << " bytes read";
    }
}

} // namespace
