// The metadata cache answers a listed file it has seen as the read did, and
// never otherwise: a changed listing, a value that does not decode, a damaged
// file or two registries writing at once all still give the read's answer.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>
#include "MediaTestSupport.h"
#include "KXPropertyKeys.h"
#include "host/dataservices/KXDataServicesErrors.h"
#include "host/dataservices/MetaDataCache.h"
#include "support/UniqueResource.h"
#include "tests/common/RecordingLogger.h"

using namespace mediatest;
using Microsoft::WRL::ComPtr;

namespace {

// 2020-01-01: long settled, as a listing of the tests' own makes it.
constexpr LONGLONG kOldChange = 132223104000000000;

FILETIME FileTimeOf(LONGLONG ticks)
{
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(static_cast<ULONGLONG>(ticks) >> 32)};
}

// What the file's listing says, with a change time long past.
KXDSListedFile ListingOf(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    EXPECT_TRUE(::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes));
    KXDSListedFile listed{};
    listed.fileId = 42;
    listed.size = (static_cast<LONGLONG>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
    listed.lastWrite = attributes.ftLastWriteTime;
    listed.changeTime = FileTimeOf(kOldChange);
    return listed;
}

// Everything a read leaves that a caller can see.
struct Answer
{
    HRESULT hr = E_FAIL;
    std::vector<std::wstring> properties; // each key and its value's text, in the object's order
    std::wstring formatName;
    std::wstring content;
    long readCount = 0;
    unsigned long long bytesRead = 0;

    bool Holds(const wchar_t* text) const
    {
        for (const std::wstring& property : properties) {
            if (property.find(text) != std::wstring::npos) return true;
        }
        return false;
    }
    bool operator==(const Answer& other) const
    {
        return hr == other.hr && properties == other.properties && formatName == other.formatName &&
               content == other.content && readCount == other.readCount;
    }
};

// The value's type and text.
std::wstring TextOf(IKXValue* value)
{
    ComPtr<IKXValueType> type;
    long code = -1;
    kx::UniqueBstr text;
    if (value == nullptr || FAILED(value->GetValueType(&type)) || FAILED(type->GetTypeCode(&code)) ||
        FAILED(value->ToText(text.Receive())) || text.Get() == nullptr) {
        return L"(none)";
    }
    return std::to_wstring(code) + L":" + text.Get();
}

// What a search has: a registry (with its cache) and a metadata maker.
struct Readers
{
    ComPtr<IKXDSMetaDataFactoryRegistry> registry;
    ComPtr<IKXCFMediaObjectMetaDataFactory> factory;

    Readers()
    {
        EXPECT_EQ(S_OK,
                  ::CoCreateInstance(CLSID_KXDSMetaDataFactoryRegistry, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&registry)));
        EXPECT_EQ(S_OK, ::CoCreateInstance(CLSID_KXCFMediaObjectMetaDataFactory, nullptr, CLSCTX_ALL,
                                           IID_PPV_ARGS(&factory)));
    }
    // A read of the file at path through a stream listed as name (the cache's key); its outcome.
    HRESULT Read(const std::wstring& path, const std::wstring& name, const KXDSListedFile& listed,
                 ComPtr<IKXCFMediaObjectMetaData>& metaData, unsigned long long& bytesRead)
    {
        if (!registry || !factory || FAILED(factory->CreateMetaData(&metaData))) return E_UNEXPECTED;
        const CountedStream stream = CountListedReads(OpenFileStream(path).Get(), ListedAs{name, listed});
        const HRESULT hr = registry->ReadMetaData(0, stream.stream.Get(), metaData.Get());
        bytesRead = *stream.bytesRead;
        return hr;
    }
};

// A read by a registry of its own, which is released, and its cache written, before this returns.
Answer ReadListed(const std::wstring& path, const std::wstring& name, const KXDSListedFile& listed)
{
    Answer answer;
    ComPtr<IKXCFMediaObjectMetaData> metaData;
    {
        Readers readers;
        answer.hr = readers.Read(path, name, listed, metaData, answer.bytesRead);
        if (metaData == nullptr) return answer;
        readers.registry->GetReadCount(&answer.readCount);
    }

    answer.formatName = FormatName(metaData.Get());
    ComPtr<IKXCFPropertyKeys> keys;
    ComPtr<IKXCFPropertyCollection> properties;
    long count = 0;
    if (FAILED(metaData.As(&keys)) || FAILED(metaData->GetProperties(&properties)) ||
        FAILED(keys->GetKeyCount(&count))) {
        return answer;
    }
    for (long i = 0; i < count; ++i) {
        kx::UniqueBstr key;
        ComPtr<IKXValue> value;
        EXPECT_EQ(S_OK, keys->GetKey(i, key.Receive()));
        properties->GetProperty(key.Get(), &value);
        answer.properties.push_back(std::wstring(key.Get()) + L"=" + TextOf(value.Get()));
    }
    kx::UniqueBstr fullText(::SysAllocString(kSearchPropertyFullText));
    ComPtr<IKXValue> content;
    properties->GetProperty(fullText.Get(), &content);
    answer.content = TextOf(content.Get());
    return answer;
}

Answer ReadListed(const std::wstring& path)
{
    return ReadListed(path, path, ListingOf(path));
}

// The cache's place for the scope of a test.
class CachePlace
{
public:
    explicit CachePlace(const std::wstring& path) : m_path(path)
    {
        ::SetEnvironmentVariableW(kMetaDataCacheVariable, path.c_str());
    }
    ~CachePlace() { ::SetEnvironmentVariableW(kMetaDataCacheVariable, nullptr); }
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// Runs one statement on the cache file, as something other than the cache would.
void ChangeCacheFile(const std::wstring& path, const char* sql)
{
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, utf8.data(), bytes, nullptr, nullptr);
    sqlite3* database = nullptr;
    ASSERT_EQ(SQLITE_OK, ::sqlite3_open(utf8.c_str(), &database));
    EXPECT_EQ(SQLITE_OK, ::sqlite3_exec(database, sql, nullptr, nullptr, nullptr)) << ::sqlite3_errmsg(database);
    ::sqlite3_close(database);
}

// A file of bytes, last written at lastWrite (a file written just now is not kept: it may change again unseen).
void WriteBytes(const std::wstring& path, const std::vector<BYTE>& bytes, LONGLONG lastWrite = kOldChange)
{
    const kx::UniqueFileHandle file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.IsValid());
    DWORD written = 0;
    if (!bytes.empty()) {
        ASSERT_TRUE(::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    }
    const FILETIME time = FileTimeOf(lastWrite);
    ASSERT_TRUE(::SetFileTime(file.Get(), nullptr, nullptr, &time));
}

const wchar_t* const kSamples[] = {
    L"Welcome.mp3",
    L"Rock\\Paper Moon.mp3",
    L"Classical\\Silver Nocturne.flac",
    L"Rock\\Copper Sky.ogg",
    L"Classical\\Cello Suite Zero.m4a",
    L"Rock\\Iron Harbor.wma",
    L"Misc\\untagged.wav",
    L"INDEX.md",
};

} // namespace

TEST(MetaDataCache, AHitGivesWhatTheReadGaveAndReadsNothing)
{
    TemporaryFolder folder;
    for (const wchar_t* sample : kSamples) {
        SCOPED_TRACE(Narrow(sample));
        const std::wstring path = SampleLibraryFile(sample);
        const Answer uncached = ReadListed(path);
        const CachePlace place(folder.Path() + L"\\metadata.db");
        const Answer first = ReadListed(path);
        const Answer hit = ReadListed(path);
        EXPECT_TRUE(uncached == first);
        EXPECT_TRUE(uncached == hit);
        EXPECT_GT(first.bytesRead, 0u);
        EXPECT_EQ(0u, hit.bytesRead);
    }
}

// Any part of the key that differs is a miss; a tag edit that kept the size
// and the write time is seen by its change time alone.
TEST(MetaDataCache, AChangedListingIsReadAgain)
{
    TemporaryFolder folder;
    const CachePlace place(folder.Path() + L"\\metadata.db");
    const std::wstring path = folder.Path() + L"\\song.mp3";
    std::vector<BYTE> bytes = FileBytes(SampleLibraryFile(L"Rock\\Paper Moon.mp3"));
    WriteBytes(path, bytes);
    const KXDSListedFile listed = ListingOf(path);
    const Answer before = ReadListed(path);
    ASSERT_TRUE(before.Holds(L"Paper Moon"));

    // The same length of title, and the write time set back.
    const std::string title = "Paper Moon";
    const auto at = std::search(bytes.begin(), bytes.end(), title.begin(), title.end());
    ASSERT_NE(bytes.end(), at);
    std::copy_n("Paper Mist", title.size(), at);
    WriteBytes(path, bytes);
    const Answer unchanged = ReadListed(path, path, listed);
    EXPECT_EQ(0u, unchanged.bytesRead) << "the key, not the file, decides";

    const struct
    {
        const char* what;
        void (*change)(KXDSListedFile&);
    } cases[] = {
        {"change time", [](KXDSListedFile& l) { l.changeTime = FileTimeOf(kOldChange + 1); }},
        {"size", [](KXDSListedFile& l) { ++l.size; }},
        {"file id", [](KXDSListedFile& l) { ++l.fileId; }},
        {"write time", [](KXDSListedFile& l) { l.lastWrite = FileTimeOf(kOldChange - 1); }},
    };
    for (const auto& fixture : cases) {
        SCOPED_TRACE(fixture.what);
        KXDSListedFile changed = listed;
        fixture.change(changed);
        const Answer reread = ReadListed(path, path, changed);
        EXPECT_GT(reread.bytesRead, 0u);
        EXPECT_EQ(S_OK, reread.hr);
        if (changed.size == listed.size) EXPECT_TRUE(reread.Holds(L"Paper Mist"));
    }

    // A listing without a change time cannot tell such an edit: nothing of it is kept.
    KXDSListedFile timeless = listed;
    timeless.changeTime = FILETIME{};
    ReadListed(path, path, timeless);
    EXPECT_GT(ReadListed(path, path, timeless).bytesRead, 0u);
}

// A row whose value is cut, altered or of other readers is read again and
// replaced, silently; the answer is the read's.
TEST(MetaDataCache, AValueThatDoesNotDecodeIsReadAgain)
{
    kx::test::RecordingLogger logger;
    ASSERT_EQ(S_OK, logger.Register());
    TemporaryFolder folder;
    const std::wstring path = SampleLibraryFile(L"Rock\\Copper Sky.ogg");
    const Answer expected = ReadListed(path);
    const CachePlace place(folder.Path() + L"\\metadata.db");
    const char* const changes[] = {
        "UPDATE entries SET value = substr(value, 1, length(value) - 1)",
        "UPDATE entries SET value = substr(value, 1, 20) || X'00' || substr(value, 22)",
        "UPDATE entries SET value = X''",
        "UPDATE entries SET readers = readers + 1",
    };
    ReadListed(path);
    for (const char* change : changes) {
        SCOPED_TRACE(change);
        ChangeCacheFile(place.Path(), change);
        const Answer reread = ReadListed(path);
        EXPECT_GT(reread.bytesRead, 0u);
        EXPECT_TRUE(expected == reread);
        const Answer hit = ReadListed(path);
        EXPECT_EQ(0u, hit.bytesRead);
        EXPECT_TRUE(expected == hit);
    }
    EXPECT_TRUE(logger.Writes().empty());
}

// A read that traced a warning is not kept, so that the warning comes again.
TEST(MetaDataCache, AReadThatWarnedIsNotKept)
{
    kx::test::RecordingLogger logger;
    ASSERT_EQ(S_OK, logger.Register());
    TemporaryFolder folder;
    const CachePlace place(folder.Path() + L"\\metadata.db");
    const std::wstring path = folder.Path() + L"\\zeros-after.ogg";
    MakeSparseFile(path, FileBytes(SampleLibraryFile(L"Rock\\Copper Sky.ogg")), 64ull << 20);
    for (int search = 0; search < 2; ++search) {
        const Answer read = ReadListed(path);
        EXPECT_GT(read.bytesRead, 0u);
        EXPECT_EQ(S_OK, read.hr);
    }
    EXPECT_EQ(2u, logger.Writes().size());
}

// A file at the cache's place that is no cache, or a cache cut short, gives
// one warning that names it; the search is right without the cache, and the
// next search finds an empty cache in its place.
TEST(MetaDataCache, ADamagedFileGivesOneWarningAndIsReplaced)
{
    kx::test::RecordingLogger logger;
    ASSERT_EQ(S_OK, logger.Register());
    const std::wstring path = SampleLibraryFile(L"Rock\\Paper Moon.mp3");
    const Answer expected = ReadListed(path);

    TemporaryFolder filled;
    const std::wstring full = filled.Path() + L"\\full.db";
    {
        const CachePlace place(full);
        Readers readers;
        for (int i = 0; i < 300; ++i) {
            ComPtr<IKXCFMediaObjectMetaData> metaData;
            unsigned long long bytesRead = 0;
            readers.Read(path, L"Z:\\copy\\" + std::to_wstring(i) + L".mp3", ListingOf(path), metaData, bytesRead);
        }
    }
    const std::vector<BYTE> valid = FileBytes(full);
    ASSERT_GT(valid.size(), 20000u);

    const struct
    {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"garbage", std::vector<BYTE>(20000, 0xA5)},
        {"cut short", std::vector<BYTE>(valid.begin(), valid.begin() + valid.size() / 2)},
        {"empty", {}},
    };
    for (const auto& fixture : cases) {
        SCOPED_TRACE(fixture.what);
        TemporaryFolder folder;
        const CachePlace place(folder.Path() + L"\\metadata.db");
        WriteBytes(place.Path(), fixture.bytes);
        logger.Clear();
        for (int i = 0; i < 20; ++i) {
            const Answer read = ReadListed(path, L"Z:\\copy\\" + std::to_wstring(i) + L".mp3", ListingOf(path));
            EXPECT_EQ(expected.hr, read.hr);
            EXPECT_EQ(expected.formatName, read.formatName);
        }
        const std::vector<kx::test::LoggerCall> writes = logger.Writes();
        ASSERT_EQ(1u, writes.size());
        EXPECT_NE(std::wstring::npos, writes[0].message.find(L"'" + place.Path() + L"'")) << Narrow(writes[0].message);

        logger.Clear();
        EXPECT_TRUE(expected == ReadListed(path));
        const Answer hit = ReadListed(path);
        EXPECT_EQ(0u, hit.bytesRead);
        EXPECT_TRUE(expected == hit);
        EXPECT_TRUE(logger.Writes().empty());
    }
}

// Two registries (two searches) reading and writing the same new file at
// once, each more than a batch: every row is kept, and found by a third.
TEST(MetaDataCache, TwoRegistriesWritingAtOnceKeepEveryRow)
{
    kx::test::RecordingLogger logger;
    ASSERT_EQ(S_OK, logger.Register());
    TemporaryFolder folder;
    const CachePlace place(folder.Path() + L"\\metadata.db");
    const std::wstring path = SampleLibraryFile(L"Classical\\Silver Nocturne.flac");
    const KXDSListedFile listed = ListingOf(path);
    constexpr int kFilesEach = 600;
    auto nameOf = [](int search, int file) {
        return L"Z:\\search" + std::to_wstring(search) + L"\\" + std::to_wstring(file) + L".flac";
    };
    // One registry per search, as each query handle has.
    auto search = [&](int which) {
        ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        {
            Readers readers;
            for (int i = 0; i < kFilesEach; ++i) {
                ComPtr<IKXCFMediaObjectMetaData> metaData;
                unsigned long long bytesRead = 0;
                EXPECT_EQ(S_OK, readers.Read(path, nameOf(which, i), listed, metaData, bytesRead));
            }
        }
        ::CoUninitialize();
    };
    std::thread one(search, 1);
    std::thread two(search, 2);
    one.join();
    two.join();

    const Answer expected = ReadListed(path, nameOf(1, 0), listed);
    for (int which : {1, 2}) {
        for (int i = 0; i < kFilesEach; i += 37) {
            const Answer hit = ReadListed(path, nameOf(which, i), listed);
            EXPECT_EQ(0u, hit.bytesRead) << which << " " << i;
            EXPECT_TRUE(expected == hit);
        }
    }
    EXPECT_TRUE(logger.Writes().empty());
}

// The live data stays within the file's limit, the rows written longest ago going first.
TEST(MetaDataCache, TheFileStaysWithinItsLimit)
{
    TemporaryFolder folder;
    const std::wstring path = folder.Path() + L"\\bounded.db";
    constexpr size_t kLimit = 512 << 10;
    auto rowOf = [](int i) {
        MetaDataCacheRow row;
        row.key.path = L"Z:\\files\\" + std::to_wstring(i);
        row.value.assign(2000, static_cast<uint8_t>(i));
        return row;
    };
    {
        MetaDataCacheStore store(kLimit);
        ASSERT_EQ(StoreOutcome::Done, store.Open(path));
        for (int batch = 0; batch < 150; ++batch) {
            std::vector<MetaDataCacheRow> rows;
            for (int i = 0; i < 20; ++i) rows.push_back(rowOf(batch * 20 + i));
            ASSERT_EQ(StoreOutcome::Done, store.Write(rows));
        }
        CachedValueBytes value;
        EXPECT_EQ(StoreOutcome::Done, store.Find(rowOf(2999).key, value));
        EXPECT_EQ(rowOf(2999).value, value);
        EXPECT_EQ(StoreOutcome::Missing, store.Find(rowOf(0).key, value));
    }
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    ASSERT_TRUE(::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes));
    EXPECT_LT(attributes.nFileSizeLow, kLimit + kLimit / 2);
    EXPECT_EQ(0u, attributes.nFileSizeHigh);
}
