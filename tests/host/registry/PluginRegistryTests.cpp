#include <gtest/gtest.h>
#include <string>
#include <wrl/client.h>
#include "KXPluginRegistry.h"
#include "registry/PluginRegistry.h"
#include "support/UniqueResource.h"
#include "tests/common/RegistryReader.h"

using Microsoft::WRL::ComPtr;

namespace {

// {0E6B2F49-5A0D-4C1B-9E0E-2C7E0B7F1A01}, {0E6B2F49-5A0D-4C1B-9E0E-2C7E0B7F1A02}
const CLSID kPlugin = {0x0e6b2f49, 0x5a0d, 0x4c1b, {0x9e, 0x0e, 0x2c, 0x7e, 0x0b, 0x7f, 0x1a, 0x01}};
const GUID kOtherCategory = {0x0e6b2f49, 0x5a0d, 0x4c1b, {0x9e, 0x0e, 0x2c, 0x7e, 0x0b, 0x7f, 0x1a, 0x02}};

std::wstring Text(HRESULT (STDMETHODCALLTYPE IKXPluginRegistryEntry::*get)(BSTR*), IKXPluginRegistryEntry* entry,
                  bool* isNull = nullptr)
{
    kx::UniqueBstr text;
    EXPECT_EQ(S_OK, (entry->*get)(text.Receive()));
    if (isNull != nullptr) *isNull = !text;
    return text ? std::wstring(text.Get(), ::SysStringLen(text.Get())) : std::wstring();
}

long Count(IKXPluginRegistry* registry, const GUID& category)
{
    long count = -1;
    EXPECT_EQ(S_OK, registry->GetEntryCount(category, &count));
    return count;
}

class PluginRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, CreatePluginRegistryAt(HKEY_CURRENT_USER, key.Path().c_str(), IID_PPV_ARGS(&registry)));
    }
    void Commit(const wchar_t* version, const wchar_t* company)
    {
        ComPtr<IKXPluginRegistryEntry> entry;
        ASSERT_EQ(S_OK, registry->CreateEntry(kPlugin, CATID_KXSearchPlugin, &entry));
        const kx::UniqueBstr versionText(version ? ::SysAllocString(version) : nullptr);
        const kx::UniqueBstr companyText(company ? ::SysAllocString(company) : nullptr);
        entry->SetVersion(versionText.Get());
        entry->SetCompany(companyText.Get());
        ASSERT_EQ(S_OK, entry->Commit());
    }

    kx::test::TestRegistryKey key{L"PluginRegistry"};
    ComPtr<IKXPluginRegistry> registry;
};

TEST_F(PluginRegistryTest, CommittedEntryIsStoredListedAndReadBack)
{
    ComPtr<IKXPluginRegistryEntry> entry;
    ASSERT_EQ(S_OK, registry->CreateEntry(kPlugin, CATID_KXSearchPlugin, &entry));
    const kx::UniqueBstr library(::SysAllocString(L"KXSearchLib"));
    const kx::UniqueBstr copyright(::SysAllocString(L"(C) us"));
    entry->SetLibraryName(library.Get());
    entry->SetCopyright(copyright.Get());
    entry->SetVersion(nullptr);
    entry->AddCapability(2, 20);
    entry->AddCapability(1, 10);
    entry->AddCapability(1, 11);
    entry->AddProperty(-1, 65535);
    EXPECT_EQ(0, Count(registry.Get(), CATID_KXSearchPlugin)) << "nothing is stored before Commit";
    ASSERT_EQ(S_OK, entry->Commit());

    const std::wstring entryPath = key.Path() + L"\\{7843D97E-BE8B-43B8-9736-937874099A6B}\\"
                                                L"{0E6B2F49-5A0D-4C1B-9E0E-2C7E0B7F1A01}";
    EXPECT_EQ((std::map<std::wstring, std::wstring>{{L"LibraryName", L"KXSearchLib"},
                                                    {L"Copyright", L"(C) us"},
                                                    {L"Capabilities", L"<type 3>"},
                                                    {L"Properties", L"<type 3>"}}),
              kx::test::StringValues(HKEY_CURRENT_USER, entryPath));

    ASSERT_EQ(1, Count(registry.Get(), CATID_KXSearchPlugin));
    EXPECT_EQ(0, Count(registry.Get(), kOtherCategory));
    ComPtr<IKXPluginRegistryEntry> read;
    ASSERT_EQ(S_OK, registry->GetEntry(CATID_KXSearchPlugin, 0, &read));
    GUID classId{};
    ASSERT_EQ(S_OK, read->GetClassId(&classId));
    EXPECT_TRUE(::IsEqualCLSID(kPlugin, classId));
    EXPECT_EQ(L"KXSearchLib", Text(&IKXPluginRegistryEntry::GetLibraryName, read.Get()));
    bool versionIsNull = false;
    Text(&IKXPluginRegistryEntry::GetVersion, read.Get(), &versionIsNull);
    EXPECT_TRUE(versionIsNull);

    long count = 0;
    long attributeKey = 0;
    long attributeValue = 0;
    ASSERT_EQ(S_OK, read->GetAttributeCount(0, &count));
    EXPECT_EQ(2, count);
    ASSERT_EQ(S_OK, read->GetAttribute(0, 0, &attributeKey, &attributeValue));
    EXPECT_EQ(std::make_pair(1L, 11L), std::make_pair(attributeKey, attributeValue));
    ASSERT_EQ(S_OK, read->GetAttribute(2, 0, &attributeKey, &attributeValue));
    EXPECT_EQ(std::make_pair(-1L, 65535L), std::make_pair(attributeKey, attributeValue));
    EXPECT_EQ(E_INVALIDARG, read->GetAttribute(1, 0, &attributeKey, &attributeValue));
    EXPECT_EQ(E_INVALIDARG, read->GetAttributeCount(3, &count));
    EXPECT_EQ(E_INVALIDARG, registry->GetEntry(CATID_KXSearchPlugin, 1, &read));
    EXPECT_EQ(nullptr, read.Get());
}

TEST_F(PluginRegistryTest, AnEntryCommittedAgainReplacesTheOldOneAndRemovalIsIdempotent)
{
    Commit(L"1.0.0.0", L"First");
    Commit(L"2.0.0.0", nullptr);
    ASSERT_EQ(1, Count(registry.Get(), CATID_KXSearchPlugin));
    ComPtr<IKXPluginRegistryEntry> found;
    ASSERT_EQ(S_OK, registry->FindEntry(kPlugin, CATID_KXSearchPlugin, &found));
    EXPECT_EQ(L"2.0.0.0", Text(&IKXPluginRegistryEntry::GetVersion, found.Get()));
    bool companyIsNull = false;
    Text(&IKXPluginRegistryEntry::GetCompany, found.Get(), &companyIsNull);
    EXPECT_TRUE(companyIsNull);

    EXPECT_EQ(S_OK, registry->RemoveEntry(kPlugin, CATID_KXSearchPlugin));
    EXPECT_EQ(S_OK, registry->RemoveEntry(kPlugin, CATID_KXSearchPlugin));
    VARIANT_BOOL exists = VARIANT_TRUE;
    ASSERT_EQ(S_OK, registry->HasEntry(kPlugin, CATID_KXSearchPlugin, &exists));
    EXPECT_EQ(VARIANT_FALSE, exists);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), registry->FindEntry(kPlugin, CATID_KXSearchPlugin, &found));
    EXPECT_EQ(nullptr, found.Get());
    EXPECT_TRUE(kx::test::SubkeyNames(HKEY_CURRENT_USER, key.Path()).empty());
}

} // namespace
