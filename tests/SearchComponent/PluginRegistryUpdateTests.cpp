#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wrl/client.h>
#include "DllInstallHook.h"
#include "KXPluginRegistry.h"
#include "KXSearchQuery.h"
#include "PluginRegistryUpdate.h"
#include "host/registry/PluginRegistry.h"
#include "support/com/ClassFactory.h"
#include "tests/common/RegistryReader.h"

using Microsoft::WRL::ComPtr;

namespace {

TEST(FileVersionText, EveryPartIsAnUnsigned16BitNumber)
{
    const struct
    {
        DWORD mostSignificant;
        DWORD leastSignificant;
        const wchar_t* expected;
    } cases[] = {
        {MAKELONG(0, 18), MAKELONG(4, 0), L"18.0.0.4"},
        {0xFFFFFFFF, 0xFFFFFFFF, L"65535.65535.65535.65535"},
        {MAKELONG(2, 1), MAKELONG(4, 3), L"1.2.3.4"},
    };
    for (const auto& c : cases) {
        VS_FIXEDFILEINFO info{};
        info.dwFileVersionMS = c.mostSignificant;
        info.dwFileVersionLS = c.leastSignificant;
        EXPECT_EQ(c.expected, FormatFileVersion(info));
    }
}

std::vector<std::wstring> g_calls;

HRESULT Record(const wchar_t* name, BOOL install, HRESULT result)
{
    g_calls.push_back(std::wstring(name) + (install ? L"+" : L"-"));
    return result;
}

HRESULT PushedFirst(BOOL install) noexcept { return Record(L"first", install, S_OK); }
HRESULT PushedSecond(BOOL install) noexcept { return Record(L"second", install, E_ACCESSDENIED); }
HRESULT PushedLast(BOOL install) noexcept { return Record(L"last", install, S_FALSE); }

TEST(DllInstallHooks, InstallStopsAtTheFirstFailureUninstallRunsEveryHook)
{
    EXPECT_EQ(S_OK, RunDllInstallHooks(TRUE)) << "no hooks pushed yet";
    static DllInstallHook first{&PushedFirst, nullptr};
    static DllInstallHook second{&PushedSecond, nullptr};
    static DllInstallHook last{&PushedLast, nullptr};
    PushDllInstallHook(&first);
    PushDllInstallHook(&second);
    PushDllInstallHook(&last);

    g_calls.clear();
    EXPECT_EQ(E_ACCESSDENIED, RunDllInstallHooks(TRUE));
    EXPECT_EQ((std::vector<std::wstring>{L"last+", L"second+"}), g_calls);
    g_calls.clear();
    EXPECT_EQ(S_OK, RunDllInstallHooks(FALSE)) << "the last hook's result";
    EXPECT_EQ((std::vector<std::wstring>{L"last-", L"second-", L"first-"}), g_calls);
}

kx::test::TestRegistryKey& RegistryKey()
{
    static kx::test::TestRegistryKey key(L"PluginRegistryUpdate");
    return key;
}

HRESULT WINAPI CreateRegistryOverTestKey(IUnknown*, REFIID iid, void** ppv) noexcept
{
    return CreatePluginRegistryAt(HKEY_CURRENT_USER, RegistryKey().Path().c_str(), iid, ppv);
}

// This test program has no version resource: the entry is still made, without a version.
TEST(PluginRegistryUpdate, ABinaryWithoutVersionResourceIsEnteredWithANullVersion)
{
    CComObject<CComClassFactory>* factory = nullptr;
    ASSERT_EQ(S_OK, CComObject<CComClassFactory>::CreateInstance(&factory));
    factory->SetCreator(&CreateRegistryOverTestKey);
    const ComPtr<IClassFactory> holder(factory);
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, ::CoRegisterClassObject(CLSID_KXPluginRegistry, holder.Get(), CLSCTX_INPROC_SERVER,
                                            REGCLS_MULTIPLEUSE, &cookie));
    const GUID categories[] = {CATID_KXSearchPlugin, GUID_NULL};
    const PluginAttributeList capabilities{{7, 70}};
    const PluginAttributeList none;

    EXPECT_EQ(S_OK, UpdatePluginRegistryEntries(CLSID_KXSearchPluginFileSystemSource, categories,
                                                {capabilities, none, none}, TRUE));
    ComPtr<IKXPluginRegistry> registry;
    ASSERT_EQ(S_OK, CreateRegistryOverTestKey(nullptr, IID_PPV_ARGS(&registry)));
    ComPtr<IKXPluginRegistryEntry> entry;
    ASSERT_EQ(S_OK, registry->FindEntry(CLSID_KXSearchPluginFileSystemSource, CATID_KXSearchPlugin, &entry));
    BSTR version = reinterpret_cast<BSTR>(1);
    ASSERT_EQ(S_OK, entry->GetVersion(&version));
    EXPECT_EQ(nullptr, version);
    long key = 0;
    long value = 0;
    ASSERT_EQ(S_OK, entry->GetAttribute(0, 0, &key, &value));
    EXPECT_EQ(std::make_pair(7L, 70L), std::make_pair(key, value));

    EXPECT_EQ(S_OK, UpdatePluginRegistryEntries(CLSID_KXSearchPluginFileSystemSource, categories,
                                                {none, none, none}, FALSE));
    VARIANT_BOOL exists = VARIANT_TRUE;
    ASSERT_EQ(S_OK, registry->HasEntry(CLSID_KXSearchPluginFileSystemSource, CATID_KXSearchPlugin, &exists));
    EXPECT_EQ(VARIANT_FALSE, exists);
    ::CoRevokeClassObject(cookie);
}

} // namespace
