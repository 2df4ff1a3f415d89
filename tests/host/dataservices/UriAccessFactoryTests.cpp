// The host's URI access factory: read-only streams over files that never
// keep anybody else from writing, renaming or deleting the file.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <wrl/client.h>
#include "KXDataServices.h"
#include "host/server/HostRegistration.h"
#include "support/UniqueResource.h"

using Microsoft::WRL::ComPtr;

namespace {

// Gives each test a factory created through COM and a ten-byte file whose digits equal their
// offsets, so the text that is read shows where the reading began.
class UriAccessFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The class object has to be registered before CoCreateInstance asks for it, and a failed
        // assertion here keeps the test body from running with a null factory.
        ASSERT_EQ(S_OK, m_host.Register());
        ASSERT_EQ(S_OK, ::CoCreateInstance(CLSID_KXDSUriAccessFactory, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&m_factory)));
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        // The process id keeps test processes that run at the same time from using each other's
        // file.
        m_path = std::wstring(temp) + L"kxuri-" + std::to_wstring(::GetCurrentProcessId()) + L".bin";
        // This handle shares nothing, so it must be closed before a test opens the file. It is, at
        // the end of SetUp.
        kx::UniqueFileHandle file(::CreateFileW(m_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(file.Get(), "0123456789", 10, &written, nullptr));
    }
    // The result is not checked, since a test may have renamed and deleted the file by itself.
    void TearDown() override { ::DeleteFileW(m_path.c_str()); }

    // A null path, kind or answer is passed on as null, which lets the refusal test reach the
    // factory's own argument checks.
    HRESULT Open(const wchar_t* path, const wchar_t* kind, VARIANT* answer)
    {
        kx::UniqueBstr pathText(path != nullptr ? ::SysAllocString(path) : nullptr);
        kx::UniqueBstr kindText(kind != nullptr ? ::SysAllocString(kind) : nullptr);
        return m_factory->GetAccessor(pathText.Get(), kindText.Get(), answer);
    }

    // Gives back a null pointer when something fails, because gtest's ASSERT macros cannot be used
    // in a function that returns a value. Callers therefore assert on the pointer before they use
    // it.
    ComPtr<IStream> OpenStream()
    {
        kx::UniqueVariant answer;
        EXPECT_EQ(S_OK, Open(m_path.c_str(), L"KXDS.Accessor.Stream", &answer));
        EXPECT_EQ(VT_UNKNOWN, answer.vt);
        ComPtr<IStream> stream;
        // punkVal is meaningful only for this type; after a refusal it must not be followed. The
        // query takes a reference of its own, so the stream outlives the answer.
        if (answer.vt == VT_UNKNOWN) {
            EXPECT_EQ(S_OK, answer.punkVal->QueryInterface(IID_PPV_ARGS(&stream)));
        }
        return stream;
    }

    // Members are destroyed in reverse order, so the factory is released before the registration
    // it came from goes. Keep this one first.
    HostClassObjectRegistration m_host;
    ComPtr<IKXDSUriAccessFactory> m_factory;
    std::wstring m_path;
};

TEST_F(UriAccessFactoryTest, StreamReadsSeeksAndReportsTheFile)
{
    ComPtr<IStream> stream = OpenStream();
    ASSERT_NE(nullptr, stream.Get());
    char buffer[16] = {};
    ULONG read = 0;
    EXPECT_EQ(S_OK, stream->Read(buffer, 4, &read));
    EXPECT_EQ(std::string("0123"), std::string(buffer, read));
    LARGE_INTEGER move{};
    // Two back from the end of ten bytes is position 8, which leaves "89" for the read of 16 bytes
    // that follows.
    move.QuadPart = -2;
    ULARGE_INTEGER position{};
    EXPECT_EQ(S_OK, stream->Seek(move, STREAM_SEEK_END, &position));
    EXPECT_EQ(8u, position.QuadPart);
    EXPECT_EQ(S_FALSE, stream->Read(buffer, sizeof(buffer), &read)) << "a short read at the end";
    EXPECT_EQ(std::string("89"), std::string(buffer, read));

    STATSTG stat{};
    ASSERT_EQ(S_OK, stream->Stat(&stat, STATFLAG_DEFAULT));
    // Stat allocates the name for its caller, who has to free it.
    EXPECT_EQ(m_path, stat.pwcsName);
    EXPECT_EQ(10u, stat.cbSize.QuadPart);
    ::CoTaskMemFree(stat.pwcsName);

    // Starts at 1 so that the 0 expected below shows that the refused write did set the count.
    ULONG written = 1;
    EXPECT_EQ(STG_E_ACCESSDENIED, stream->Write("x", 1, &written));
    EXPECT_EQ(0u, written);
}

TEST_F(UriAccessFactoryTest, OpenStreamLeavesTheFileFreeToWriteRenameAndDelete)
{
    ComPtr<IStream> stream = OpenStream();
    ASSERT_NE(nullptr, stream.Get());
    // Sharing is checked both ways: the stream must have shared writing for this access to be
    // granted, and must itself hold no access beyond the reading that this writer shares.
    kx::UniqueFileHandle writer(
        ::CreateFileW(m_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(writer) << "a writer that shares only reading still gets in";
    // The writer does not share deleting, and a rename needs that, so it has to be closed first.
    // From here on only the stream holds the file.
    writer.Reset();
    const std::wstring renamed = m_path + L".renamed";
    // Renaming and deleting an open file work only if every open handle shares deleting, so both
    // calls test how the stream opened the file.
    EXPECT_TRUE(::MoveFileW(m_path.c_str(), renamed.c_str()));
    EXPECT_TRUE(::DeleteFileW(renamed.c_str()));
}

TEST_F(UriAccessFactoryTest, RefusalsCarryClearCodesAndLeaveTheAnswerEmpty)
{
    struct Refusal
    {
        const wchar_t* path;
        const wchar_t* kind;
        HRESULT expected;
    };
    const std::wstring missing = m_path + L".missing";
    // The first three differ from a good call in the kind alone: another kind, the right one in
    // lower case, since the comparison respects case, and none. The last two have the right kind
    // but a null or missing path.
    const Refusal cases[] = {
        {m_path.c_str(), L"KXDS.Accessor.Directory", E_INVALIDARG},
        {m_path.c_str(), L"kxds.accessor.stream", E_INVALIDARG},
        {m_path.c_str(), nullptr, E_INVALIDARG},
        {nullptr, L"KXDS.Accessor.Stream", E_INVALIDARG},
        {missing.c_str(), L"KXDS.Accessor.Stream", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
    };
    for (const Refusal& refusal : cases) {
        SCOPED_TRACE(refusal.kind != nullptr ? refusal.kind : L"(null kind)");
        VARIANT answer;
        // A type that no refusal should leave behind, so VT_EMPTY below shows that the factory
        // cleared the answer and did not just leave it alone.
        answer.vt = VT_I4;
        EXPECT_EQ(refusal.expected, Open(refusal.path, refusal.kind, &answer));
        EXPECT_EQ(VT_EMPTY, answer.vt);
    }
    EXPECT_EQ(E_POINTER, Open(m_path.c_str(), L"KXDS.Accessor.Stream", nullptr));
}

} // namespace

// Names that Windows reserves for devices, names ending in a dot or a space,
// and paths past 260 characters: each opens the file itself, and Stat names
// it as the caller did.
TEST_F(UriAccessFactoryTest, ReservedAndTrailingNamesOpenTheFileItself)
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"kxuri-names-" + std::to_wstring(::GetCurrentProcessId());
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    // What follows the folder comes to 251 characters with "\long.ogg", and the folder's own name
    // adds at least 13, so the path passes 260 wherever the temporary folder lies. Each part stays
    // below the 255 that a single name may have.
    const std::wstring deep = folder + L"\\" + std::wstring(120, L'd') + L"\\" + std::wstring(120, L'e');
    ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + folder + L"\\" + std::wstring(120, L'd')).c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr));
    const std::wstring names[] = {folder + L"\\aux.flac", folder + L"\\com1.ogg", folder + L"\\con",
                                  folder + L"\\x.",       folder + L"\\sp ",      deep + L"\\long.ogg"};
    for (const std::wstring& path : names) {
        SCOPED_TRACE(path);
        // Planted through the prefix so that the file gets exactly this name. In a plain path
        // Windows drops a trailing dot or space, and "x." would become "x".
        kx::UniqueFileHandle file(
            ::CreateFileW((L"\\\\?\\" + path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(file);
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(file.Get(), "file", 4, &written, nullptr));
        // The handle shares nothing, so the factory could not open the file while it is held.
        file.Reset();

        kx::UniqueVariant answer;
        // The factory is given the path without the prefix, and Stat below has to answer with that
        // same form.
        ASSERT_EQ(S_OK, Open(path.c_str(), L"KXDS.Accessor.Stream", &answer));
        ComPtr<IStream> stream;
        ASSERT_EQ(S_OK, answer.punkVal->QueryInterface(IID_PPV_ARGS(&stream)));
        char buffer[8] = {};
        ULONG read = 0;
        EXPECT_EQ(S_FALSE, stream->Read(buffer, sizeof buffer, &read));
        EXPECT_EQ(std::string("file"), std::string(buffer, read));
        STATSTG stat{};
        ASSERT_EQ(S_OK, stream->Stat(&stat, STATFLAG_DEFAULT));
        EXPECT_EQ(path, stat.pwcsName);
        EXPECT_EQ(4u, stat.cbSize.QuadPart);
        ::CoTaskMemFree(stat.pwcsName);
        stream.Reset();
        ::DeleteFileW((L"\\\\?\\" + path).c_str());
    }
    ::RemoveDirectoryW((L"\\\\?\\" + deep).c_str());
    ::RemoveDirectoryW((L"\\\\?\\" + folder + L"\\" + std::wstring(120, L'd')).c_str());
    ::RemoveDirectoryW(folder.c_str());
}

// What is no file (here Linux's /dev/zero, a device) is refused before any
// open, by path and by name in an open folder: under Wine an open, whatever
// access it asks, reaches the device in the server.
TEST_F(UriAccessFactoryTest, WhatIsNoFileIsRefusedUnopened)
{
    kx::UniqueVariant answer;
    // Z: is the drive under which Wine shows the root of the Linux file system by default, so this
    // test needs Wine.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER), Open(L"Z:\\dev\\zero", L"KXDS.Accessor.Stream", &answer));
    EXPECT_EQ(VT_EMPTY, answer.vt);

    ComPtr<IKXDSFolderFileAccess> inFolder;
    ASSERT_EQ(S_OK, m_factory.As(&inFolder));
    // CreateFileW opens a folder only with the backup semantics flag.
    kx::UniqueFileHandle folder(::CreateFileW(L"Z:\\dev", FILE_LIST_DIRECTORY | SYNCHRONIZE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(folder);
    const kx::UniqueBstr name(::SysAllocString(L"zero"));
    const kx::UniqueBstr path(::SysAllocString(L"Z:\\dev\\zero"));
    ComPtr<IStream> stream;
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER),
              inFolder->OpenStreamInFolder(folder.Get(), name.Get(), path.Get(), &stream));
    EXPECT_EQ(nullptr, stream.Get());

    // A file of the folder is read by its name there.
    const size_t slash = m_path.rfind(L'\\');
    kx::UniqueFileHandle temp(::CreateFileW(m_path.substr(0, slash).c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(temp);
    const kx::UniqueBstr fileName(::SysAllocString(m_path.substr(slash + 1).c_str()));
    const kx::UniqueBstr filePath(::SysAllocString(m_path.c_str()));
    ASSERT_EQ(S_OK, inFolder->OpenStreamInFolder(temp.Get(), fileName.Get(), filePath.Get(), &stream));
    char buffer[16] = {};
    ULONG read = 0;
    EXPECT_EQ(S_FALSE, stream->Read(buffer, sizeof buffer, &read));
    EXPECT_EQ(std::string("0123456789"), std::string(buffer, read));
}

namespace {

// A folder open as a walk holds it while it lists and reads.
kx::UniqueFileHandle OpenFolder(const std::wstring& path)
{
    return kx::UniqueFileHandle(::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// Creates the file or replaces all of its content. The handle shares nothing, so no other handle
// may be open on the path, and it is closed on return.
void Plant(const std::wstring& path, const std::string& bytes)
{
    kx::UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    EXPECT_TRUE(::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
}

HRESULT OpenOutcomeOf(IStream* stream)
{
    ComPtr<IKXDSListedStream> listed;
    EXPECT_EQ(S_OK, stream->QueryInterface(IID_PPV_ARGS(&listed)));
    // Starts as a failure so that a call which answers S_OK without setting the outcome is not
    // taken for a good open.
    HRESULT opened = E_UNEXPECTED;
    EXPECT_EQ(S_OK, listed->GetOpenOutcome(&opened));
    return opened;
}

class ListedFileTest : public UriAccessFactoryTest
{
protected:
    // Both strings are freed on return, while the stream opens its file only later. Each read in
    // these tests thus happens after the caller's strings are gone.
    HRESULT OpenListed(HANDLE folder, const std::wstring& name, const std::wstring& path, const KXDSListedFile& listed,
                       ComPtr<IStream>& stream)
    {
        ComPtr<IKXDSListedFileAccess> access;
        EXPECT_EQ(S_OK, m_factory.As(&access));
        const kx::UniqueBstr nameText(::SysAllocString(name.c_str()));
        const kx::UniqueBstr pathText(::SysAllocString(path.c_str()));
        return access->OpenListedFile(folder, nameText.Get(), pathText.Get(), &listed, &stream);
    }
    // Opens the file through the factory, as its listing would not, to learn its id. If that fails
    // the result is 0, the same value the cases use for a file system without ids, so the
    // expectations here have to hold for the id to mean anything.
    LONGLONG FileIdOf(const std::wstring& path)
    {
        kx::UniqueVariant answer;
        LONGLONG id = 0;
        ComPtr<IKXDSOpenedFile> opened;
        EXPECT_EQ(S_OK, Open(path.c_str(), L"KXDS.Accessor.Stream", &answer));
        if (answer.vt == VT_UNKNOWN && SUCCEEDED(answer.punkVal->QueryInterface(IID_PPV_ARGS(&opened))))
            EXPECT_EQ(S_OK, opened->GetFileId(&id));
        return id;
    }
};

} // namespace

// A listed file's stream opens the file only at its first read or seek: what
// becomes of the file between its listing and then is what that open meets.
// Stat and the listing are answered before, and whatever the open comes to.
TEST_F(ListedFileTest, AListedFileIsOpenedAtItsFirstReadAndMustBeTheOneListed)
{
    using Change = void (*)(const std::wstring& path);
    const Change untouched = [](const std::wstring&) {};
    const Change removed = [](const std::wstring& path) { ::DeleteFileW(path.c_str()); };
    // Moves a different file over the name. Writing new content into the old file would keep its
    // id and so would not be a swap.
    const Change swapped = [](const std::wstring& path) {
        Plant(path + L".other", "other");
        ::MoveFileExW((path + L".other").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
    };
    // Only the id tells a swapped file from the listed one. With an id listed the open fails and
    // nothing is read; with 0 there is nothing to compare, so the new file is accepted and its
    // "other" is read.
    const struct
    {
        const char* name;
        bool listsId;
        Change change;
        bool seekFirst;
        HRESULT outcome;
        const char* bytes;
    } cases[] = {
        {"untouched", true, untouched, false, S_OK, "0123456789"},
        {"untouched, sought first", true, untouched, true, S_OK, "456789"},
        {"removed", true, removed, false, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), ""},
        {"swapped for another", true, swapped, false, KXDS_E_NOTASLISTED, ""},
        {"swapped, where the file system gives no ids", false, swapped, false, S_OK, "other"},
    };
    const size_t slash = m_path.rfind(L'\\');
    const kx::UniqueFileHandle folder = OpenFolder(m_path.substr(0, slash));
    ASSERT_TRUE(folder);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Each pass starts from a fresh file, as the one before may have removed or swapped it.
        // The stream of that pass is gone by now, which this exclusive open needs.
        Plant(m_path, "0123456789");
        // Size and time unlike the file's: Stat answers from the listing.
        const KXDSListedFile listed{test.listsId ? FileIdOf(m_path) : 0, 42, {7, 1}, {9, 1}};
        ComPtr<IStream> stream;
        ASSERT_EQ(S_OK, OpenListed(folder.Get(), m_path.substr(slash + 1), m_path, listed, stream));
        // Comes after the stream is made and before its first read, the span in which a file can
        // change unnoticed.
        test.change(m_path);
        STATSTG stat{};
        ASSERT_EQ(S_OK, stream->Stat(&stat, STATFLAG_DEFAULT));
        EXPECT_EQ(m_path, stat.pwcsName);
        ::CoTaskMemFree(stat.pwcsName);
        // The file itself has ten bytes, so 42 can only come from the listing. It holds for the
        // removed file as well.
        EXPECT_EQ(42u, stat.cbSize.QuadPart);
        EXPECT_EQ(7u, stat.mtime.dwLowDateTime);
        EXPECT_EQ(S_OK, OpenOutcomeOf(stream.Get())) << "nothing is opened before the first read";

        // Here the seek is what opens the file. It must take effect on the opened file too, so the
        // read starts at 4 and gives "456789".
        if (test.seekFirst) {
            LARGE_INTEGER move{};
            move.QuadPart = 4;
            EXPECT_EQ(S_OK, stream->Seek(move, STREAM_SEEK_SET, nullptr));
        }
        char buffer[16] = {};
        ULONG read = 0;
        // A good open gives S_FALSE, since each file is shorter than the 16 bytes asked for. A
        // failed one hands its own code to the read, and the count must then be 0 for the empty
        // text to match.
        EXPECT_EQ(SUCCEEDED(test.outcome) ? S_FALSE : test.outcome, stream->Read(buffer, sizeof buffer, &read));
        EXPECT_EQ(std::string(test.bytes), std::string(buffer, read));
        EXPECT_EQ(test.outcome, OpenOutcomeOf(stream.Get()));
        if (FAILED(test.outcome)) {
            EXPECT_EQ(test.outcome, stream->Read(buffer, sizeof buffer, &read)) << "a failed open is not tried again";
        }
        ComPtr<IKXDSListedStream> listedStream;
        ASSERT_EQ(S_OK, stream.As(&listedStream));
        KXDSListedFile given{};
        ASSERT_EQ(S_OK, listedStream->GetListedFile(&given));
        // The listing comes back byte for byte after a failed open too, with the values that do
        // not fit the file.
        EXPECT_EQ(0, std::memcmp(&listed, &given, sizeof listed));
    }
}

// What is no file (Linux's /dev/zero, a device) is refused at the first read,
// as an open in its folder refuses it: it is never reached.
TEST_F(ListedFileTest, AListedDeviceIsRefusedAtItsFirstRead)
{
    const kx::UniqueFileHandle folder = OpenFolder(L"Z:\\dev");
    ASSERT_TRUE(folder);
    ComPtr<IStream> stream;
    // Making the stream succeeds even for a device, as nothing is opened yet. The empty listing
    // has id 0, which accepts any file in the test above, so the refusal cannot come from ids that
    // differ.
    ASSERT_EQ(S_OK, OpenListed(folder.Get(), L"zero", L"Z:\\dev\\zero", KXDSListedFile{}, stream));
    char buffer[4] = {};
    // Starts at 1 so that the 0 below shows that the refused read set it.
    ULONG read = 1;
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER), stream->Read(buffer, sizeof buffer, &read));
    EXPECT_EQ(0u, read);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER), OpenOutcomeOf(stream.Get()));
}
