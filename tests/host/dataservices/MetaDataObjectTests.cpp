// The metadata object, its property collection and the registry's format list.
#include <gtest/gtest.h>
#include "MediaTestSupport.h"
#include "host/values/HostValues.h"
#include "support/UniqueResource.h"
#include "support/com/ComObject.h"

using Microsoft::WRL::ComPtr;
using namespace mediatest;

namespace {

// Uses EXPECT and not ASSERT because a gtest ASSERT can only leave a function that returns void. A
// failure is therefore recorded and the caller gets a null pointer.
ComPtr<IKXCFMediaObjectMetaData> NewMetaData()
{
    ComPtr<IKXCFMediaObjectMetaDataFactory> factory;
    ComPtr<IKXCFMediaObjectMetaData> metaData;
    EXPECT_EQ(S_OK,
              ::CoCreateInstance(CLSID_KXCFMediaObjectMetaDataFactory, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&factory)));
    // The expectation above only records a failed CoCreateInstance, so without this test the next
    // call would go through a null pointer.
    if (factory) {
        EXPECT_EQ(S_OK, factory->CreateMetaData(&metaData));
    }
    return metaData;
}

// The returned pointer owns the value. In a call such as SetProperty(key, StringValue(L"x").Get())
// the temporary lives until the full expression ends, so the raw pointer stays valid during the
// call.
ComPtr<IKXValue> StringValue(const wchar_t* text)
{
    ComPtr<IKXValue> value;
    EXPECT_EQ(S_OK, MakeHostStringValue(text, &value));
    return value;
}

kx::UniqueBstr Bstr(const wchar_t* text)
{
    return kx::UniqueBstr(::SysAllocString(text));
}

// A metadata object of another module: it forwards to one of ours, but the
// registry can only reach it through the public interfaces.
class CForeignMetaData : public CComObjectRootEx<CComMultiThreadModel>, public IKXCFMediaObjectMetaData
{
public:
    // With a single entry, QueryInterface answers only for this interface and IUnknown. A request
    // for anything else fails, which is what makes the object foreign to the registry.
    BEGIN_COM_MAP(CForeignMetaData)
        COM_INTERFACE_ENTRY(IKXCFMediaObjectMetaData)
    END_COM_MAP()
    virtual ~CForeignMetaData() = default;

    // Hands out the inner object's own collection, so values stored through it land in m_inner and
    // the wrapper keeps none itself.
    STDMETHOD(GetProperties)(IKXCFPropertyCollection** properties) noexcept override
    {
        return m_inner->GetProperties(properties);
    }
    STDMETHOD(GetFormatName)(BSTR* format) noexcept override { return m_inner->GetFormatName(format); }
    STDMETHOD(SetFormatName)(BSTR format) noexcept override { return m_inner->SetFormatName(format); }

    // Created during construction, so COM must already be initialized on the thread. The three
    // forwarding methods use it without a null test and rely on NewMetaData having succeeded.
    ComPtr<IKXCFMediaObjectMetaData> m_inner = NewMetaData();
};

} // namespace

TEST(MetaDataObject, RegistryFillsAForeignMetaDataObjectThroughItsCollection)
{
    ComPtr<CForeignMetaData> metaData;
    ASSERT_EQ(S_OK, MakeObject(metaData));
    ComPtr<IKXDSMetaDataFactoryRegistry> registry;
    ASSERT_EQ(S_OK,
              ::CoCreateInstance(CLSID_KXDSMetaDataFactoryRegistry, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&registry)));
    const auto stream = OpenFileStream(SampleLibraryFile(L"Rock\\Copper Sky.ogg"));

    // The values checked below are read back through the same wrapper, so they are found only if
    // the registry stored them by way of GetProperties and SetFormatName.
    ASSERT_EQ(S_OK, registry->ReadMetaData(0, stream.Get(), metaData.Get()));
    EXPECT_EQ(L"Copper Sky", StringProperty(metaData.Get(), L"KXDS.MetaData.Title"));
    EXPECT_EQ(2015, LongProperty(metaData.Get(), L"KXDS.MetaData.Year"));
    EXPECT_EQ(L"Ogg Vorbis", FormatName(metaData.Get()));
}

TEST(MetaDataObject, CollectionStoresReplacesAndRemovesByExactKey)
{
    const ComPtr<IKXCFMediaObjectMetaData> metaData = NewMetaData();
    ComPtr<IKXCFPropertyCollection> properties;
    ASSERT_EQ(S_OK, metaData->GetProperties(&properties));
    const auto title = Bstr(L"KXDS.MetaData.Title");
    const auto album = Bstr(L"KXDS.MetaData.Album");

    EXPECT_EQ(S_OK, properties->SetProperty(title.Get(), StringValue(L"First").Get()));
    EXPECT_EQ(S_OK, properties->SetProperty(album.Get(), StringValue(L"Album").Get()));
    // Storing under an existing key replaces the value in place: after these three calls there are
    // two keys, title at index 0 and album at index 1. Had the title moved to the end, GetKey(1)
    // below would return it instead.
    EXPECT_EQ(S_OK, properties->SetProperty(title.Get(), StringValue(L"Second").Get()));
    // A second view sees what the first stored.
    EXPECT_EQ(L"Second", StringProperty(metaData.Get(), L"KXDS.MetaData.Title"));
    // Keys are compared with case, so the lower-case spelling finds nothing.
    EXPECT_EQ(std::nullopt, StringProperty(metaData.Get(), L"kxds.metadata.title"));

    ComPtr<IKXCFPropertyKeys> keys;
    ASSERT_EQ(S_OK, properties.As(&keys));
    long count = 0;
    EXPECT_EQ(S_OK, keys->GetKeyCount(&count));
    EXPECT_EQ(2, count);
    kx::UniqueBstr key;
    EXPECT_EQ(S_OK, keys->GetKey(1, key.Receive()));
    EXPECT_STREQ(L"KXDS.MetaData.Album", key.Get());
    // Valid indexes run from 0 to count - 1, here 0 and 1. The failed call must also leave key
    // null and not the album name it held before.
    EXPECT_EQ(E_INVALIDARG, keys->GetKey(2, key.Receive()));
    EXPECT_EQ(nullptr, key.Get());
    EXPECT_EQ(E_INVALIDARG, keys->GetKey(-1, key.Receive()));

    // A null value removes the key.
    EXPECT_EQ(S_OK, properties->SetProperty(title.Get(), nullptr));
    ComPtr<IKXValue> missing;
    // A missing key gives S_FALSE, which SUCCEEDED accepts, so a caller has to compare with S_OK
    // or test the returned pointer.
    EXPECT_EQ(S_FALSE, properties->GetProperty(title.Get(), &missing));
    EXPECT_EQ(nullptr, missing.Get());
    EXPECT_EQ(E_INVALIDARG, properties->SetProperty(nullptr, StringValue(L"x").Get()));
    EXPECT_EQ(E_POINTER, properties->GetProperty(title.Get(), nullptr));
}

// Records read from a file and values set afterwards share one key order,
// replace each other by key, and every read makes a value of the stored kind.
TEST(MetaDataObject, SetValuesReplaceAndFollowReadRecords)
{
    ReadOutcome read = ReadMetaDataOfFile(SampleLibraryFile(L"Rock\\Copper Sky.ogg"));
    ASSERT_EQ(S_OK, read.hr);
    IKXCFMediaObjectMetaData* const metaData = read.metaData.Get();
    ComPtr<IKXCFPropertyCollection> properties;
    ASSERT_EQ(S_OK, metaData->GetProperties(&properties));
    // Taken before any change; the later counts and indexes are relative to it, so the test does
    // not depend on how many properties the file yields.
    const long readCount = PropertyCount(metaData);
    const auto title = Bstr(L"KXDS.MetaData.Title");
    const auto extra = Bstr(L"Extra.Key");

    EXPECT_EQ(L"Copper Sky", StringProperty(metaData, L"KXDS.MetaData.Title"));
    // Asked twice on purpose: reading a value must not use up or alter the record behind it.
    EXPECT_EQ(L"Copper Sky", StringProperty(metaData, L"KXDS.MetaData.Title"));
    EXPECT_EQ(2015, LongProperty(metaData, L"KXDS.MetaData.Year"));
    // One character too few and one too many: neither a prefix of a stored key nor a longer key
    // may match.
    EXPECT_EQ(std::nullopt, StringProperty(metaData, L"KXDS.MetaData.Titl"));
    EXPECT_EQ(std::nullopt, StringProperty(metaData, L"KXDS.MetaData.TitleX"));

    EXPECT_EQ(S_OK, properties->SetProperty(title.Get(), StringValue(L"Replaced").Get()));
    EXPECT_EQ(S_OK, properties->SetProperty(extra.Get(), StringValue(L"Added").Get()));
    EXPECT_EQ(L"Replaced", StringProperty(metaData, L"KXDS.MetaData.Title"));
    EXPECT_EQ(L"Added", StringProperty(metaData, L"Extra.Key"));
    // Two values were set but only Extra.Key is new, so the count grows by one.
    EXPECT_EQ(readCount + 1, PropertyCount(metaData));
    ComPtr<IKXCFPropertyKeys> keys;
    ASSERT_EQ(S_OK, properties.As(&keys));
    kx::UniqueBstr key;
    EXPECT_EQ(S_OK, keys->GetKey(0, key.Receive()));
    EXPECT_STREQ(L"KXDS.MetaData.Title", key.Get());
    // The added key comes after all those read from the file. With 10 read keys, for example, they
    // hold indexes 0 to 9 and Extra.Key gets 10.
    EXPECT_EQ(S_OK, keys->GetKey(readCount, key.Receive()));
    EXPECT_STREQ(L"Extra.Key", key.Get());

    // Removal must take away the title altogether; the value read from the file must not show
    // again from under the replacement. The other keys stay, and the count returns to readCount.
    EXPECT_EQ(S_OK, properties->SetProperty(title.Get(), nullptr));
    EXPECT_EQ(std::nullopt, StringProperty(metaData, L"KXDS.MetaData.Title"));
    EXPECT_EQ(L"Added", StringProperty(metaData, L"Extra.Key"));
    EXPECT_EQ(2015, LongProperty(metaData, L"KXDS.MetaData.Year"));
    EXPECT_EQ(readCount, PropertyCount(metaData));
}

TEST(MetaDataObject, CollectionKeepsItsOwnerAlive)
{
    ComPtr<IKXCFMediaObjectMetaData> metaData = NewMetaData();
    // Holds no reference; it serves only to compare identity after the test has released its own
    // pointer.
    IKXCFMediaObjectMetaData* const original = metaData.Get();
    const auto format = Bstr(L"FLAC");
    ASSERT_EQ(S_OK, metaData->SetFormatName(format.Get()));
    ComPtr<IKXCFPropertyCollection> properties;
    ASSERT_EQ(S_OK, metaData->GetProperties(&properties));
    // From here the collection is the only thing the test holds, so GetOwner can succeed only if
    // the collection keeps the object alive.
    metaData.Reset();

    ComPtr<IKXCFMediaObjectMetaData> owner;
    ASSERT_EQ(S_OK, properties->GetOwner(&owner));
    EXPECT_EQ(original, owner.Get());
    EXPECT_EQ(L"FLAC", FormatName(owner.Get()));
}

TEST(MetaDataRegistry, ListsFormatsAndKnowsTheirExtensions)
{
    ComPtr<IKXDSMetaDataFactoryRegistry> registry;
    ASSERT_EQ(S_OK,
              ::CoCreateInstance(CLSID_KXDSMetaDataFactoryRegistry, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&registry)));
    long count = 0;
    ASSERT_EQ(S_OK, registry->GetFormatCount(&count));
    kx::UniqueBstr name;
    // The last valid index is count - 1 and count itself is the first one refused, so the list
    // must hold at least one format.
    EXPECT_EQ(S_OK, registry->GetFormatName(count - 1, name.Receive()));
    EXPECT_NE(nullptr, name.Get());
    EXPECT_EQ(E_INVALIDARG, registry->GetFormatName(count, name.Receive()));
    EXPECT_EQ(nullptr, name.Get());

    // The false rows fix what counts as an extension: a bare mp3 has no dot, and the dot in
    // C:\dir.mp3\file belongs to a folder. The first row shows that case is ignored.
    const struct
    {
        const wchar_t* fileName;
        VARIANT_BOOL readable;
    } cases[] = {
        {L"C:\\Music\\song.MP3", VARIANT_TRUE},
        {L"a.flac", VARIANT_TRUE},
        {L"a.opus", VARIANT_TRUE},
        {L"a.m4a", VARIANT_TRUE},
        {L"a.wma", VARIANT_TRUE},
        {L"a.aiff", VARIANT_TRUE},
        {L"a.oga", VARIANT_TRUE},
        {L"a.txt", VARIANT_FALSE},
        {L"mp3", VARIANT_FALSE},
        {L"C:\\dir.mp3\\file", VARIANT_FALSE},
        {L"", VARIANT_FALSE},
    };
    for (const auto& c : cases) {
        const auto fileName = Bstr(c.fileName);
        VARIANT_BOOL readable = VARIANT_FALSE;
        // An unreadable or empty name is an answer and not an error: the call returns S_OK and
        // reports VARIANT_FALSE.
        EXPECT_EQ(S_OK, registry->CanRead(fileName.Get(), &readable));
        EXPECT_EQ(c.readable, readable) << std::string(c.fileName, c.fileName + wcslen(c.fileName));
    }
}
