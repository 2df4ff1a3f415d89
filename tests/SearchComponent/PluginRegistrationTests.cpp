#include <gtest/gtest.h>
#include <string>
#include <wrl/client.h>
#include "KXPluginRegistry.h"
#include "KXSearchQuery.h"
#include "PluginServerEnvironment.h"
#include "support/UniqueResource.h"
#include "support/com/ClassObjectRegistration.h"
#include "support/com/ComObject.h"
#include "tests/common/RegistryReader.h"

using Microsoft::WRL::ComPtr;
using namespace kx::test;

namespace {

using Values = std::map<std::wstring, std::wstring>;
using Names = std::set<std::wstring>;

const wchar_t* const kAppId = L"{166043AE-2721-4C6D-8511-4EA241ECCC22}";
const std::wstring kAppIdKey = std::wstring(L"AppID\\") + kAppId;
const std::wstring kAppIdNameKey = L"AppID\\KXSearchPluginFileSystem.DLL";
const std::wstring kServerKey = std::wstring(kSourceClassKey) + L"\\InprocServer32";

std::wstring Quoted(const std::wstring& path)
{
    return L"\"" + path + L"\"";
}

long EntryCount(IKXPluginRegistry* registry)
{
    long count = -1;
    EXPECT_EQ(S_OK, registry->GetEntryCount(CATID_KXSearchPlugin, &count));
    return count;
}

std::wstring EntryText(IKXPluginRegistryEntry* entry, HRESULT (STDMETHODCALLTYPE IKXPluginRegistryEntry::*get)(BSTR*))
{
    kx::UniqueBstr text;
    EXPECT_EQ(S_OK, (entry->*get)(text.Receive()));
    return text ? std::wstring(text.Get()) : L"<null>";
}

TEST(PluginRegistration, Regsvr32WritesExactlyTheClassAppIdAndProxyStubKeysAndRemovesThemAgain)
{
    TestPluginRegistryClass pluginRegistry;
    ASSERT_EQ(S_OK, pluginRegistry.Registered());
    ASSERT_NE(std::wstring::npos, PluginPath().find(L'\''));

    ASSERT_EQ(0u, RunRegsvr32(L"/s " + Quoted(PluginPath())));

    EXPECT_EQ((Values{{L"", L"KXSearc0PluginFileSystemSource Class"}, {L"AppID", kAppId}}),
              StringValues(HKEY_CLASSES_ROOT, kSourceClassKey));
    EXPECT_EQ(Names{L"InprocServer32"}, SubkeyNames(HKEY_CLASSES_ROOT, kSourceClassKey));
    EXPECT_EQ((Values{{L"", PluginPath()}, {L"ThreadingModel", L"Free"}}), StringValues(HKEY_CLASSES_ROOT, kServerKey));
    EXPECT_EQ(Names{}, SubkeyNames(HKEY_CLASSES_ROOT, kServerKey));
    EXPECT_EQ((Values{{L"", L"KXSearchPluginFileSystem"}}), StringValues(HKEY_CLASSES_ROOT, kAppIdKey));
    EXPECT_EQ(Names{}, SubkeyNames(HKEY_CLASSES_ROOT, kAppIdKey));
    EXPECT_EQ((Values{{L"AppID", kAppId}}), StringValues(HKEY_CLASSES_ROOT, kAppIdNameKey));
    EXPECT_EQ(Names{}, SubkeyNames(HKEY_CLASSES_ROOT, kAppIdNameKey));
    EXPECT_EQ(L"{3711A508-29A0-43AB-B3A4-3B571ADBA0DA}",
              StringValues(HKEY_CLASSES_ROOT, std::wstring(kSettingsInterfaceKey) + L"\\ProxyStubClsid32")[L""]);
    EXPECT_EQ(PluginPath(), StringValues(HKEY_CLASSES_ROOT, std::wstring(kProxyClassKey) + L"\\InprocServer32")[L""]);
    EXPECT_EQ(0, EntryCount(pluginRegistry.Open().Get())) << "registration makes no plug-in registry entry";

    ASSERT_EQ(0u, RunRegsvr32(L"/u /s " + Quoted(PluginPath())));

    for (const std::wstring& key : {std::wstring(kSourceClassKey), kAppIdKey, kAppIdNameKey,
                                    std::wstring(kSettingsInterfaceKey), std::wstring(kProxyClassKey)}) {
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, key)) << key;
    }
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"AppID"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"CLSID"));
}

TEST(PluginRegistration, UnregistrationSucceedsAlikeWhetherOrNotAnythingWasRegistered)
{
    ASSERT_EQ(S_OK, Plugin().unregisterServer());
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kSettingsInterfaceKey));
    ASSERT_EQ(S_OK, Plugin().registerServer());
    ASSERT_EQ(S_OK, Plugin().unregisterServer());
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kSettingsInterfaceKey));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kSourceClassKey));
}

TEST(PluginRegistration, TheCallersThreadLocaleIsRestored)
{
    const LCID saved = ::GetThreadLocale();
    const LCID german = MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT);
    ASSERT_TRUE(::SetThreadLocale(german));
    EXPECT_EQ(S_OK, Plugin().registerServer());
    EXPECT_EQ(german, ::GetThreadLocale());
    EXPECT_EQ(S_OK, Plugin().unregisterServer());
    EXPECT_EQ(german, ::GetThreadLocale());
    ::SetThreadLocale(saved);
}

TEST(PluginInstall, EntersThePluginWithItsVersionWhateverTheCommandLineAndWritesNoClassKey)
{
    TestPluginRegistryClass pluginRegistry;
    ASSERT_EQ(S_OK, pluginRegistry.Registered());
    const ComPtr<IKXPluginRegistry> registry = pluginRegistry.Open();

    for (const wchar_t* commandLine : {L"", L"user", L"/anything at all"}) {
        ASSERT_EQ(S_OK, Plugin().install(TRUE, commandLine)) << commandLine;
        EXPECT_EQ(1, EntryCount(registry.Get())) << commandLine;
    }
    ComPtr<IKXPluginRegistryEntry> entry;
    ASSERT_EQ(S_OK, registry->FindEntry(CLSID_KXSearchPluginFileSystemSource, CATID_KXSearchPlugin, &entry));
    EXPECT_EQ(L"KXSearchLib", EntryText(entry.Get(), &IKXPluginRegistryEntry::GetLibraryName));
    EXPECT_EQ(L"KX Search Project", EntryText(entry.Get(), &IKXPluginRegistryEntry::GetCompany));
    EXPECT_EQ(L"Copyright (C) 2026 KX Search Project", EntryText(entry.Get(), &IKXPluginRegistryEntry::GetCopyright));
    EXPECT_EQ(L"18.0.0.4", EntryText(entry.Get(), &IKXPluginRegistryEntry::GetVersion));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kSourceClassKey));

    EXPECT_EQ(S_OK, Plugin().install(FALSE, L""));
    EXPECT_EQ(0, EntryCount(registry.Get()));
    EXPECT_EQ(S_OK, Plugin().install(FALSE, L"")) << "nothing left to remove is no failure";
}

// Installing and uninstalling both need the registry: without it each
// returns the creation's failure, the class not registered included (the
// host uninstalled first), which is why the plug-in is uninstalled first.
TEST(PluginInstall, WithoutTheRegistryComponentInstallAndUninstallReturnTheCreationFailure)
{
    const struct
    {
        HRESULT creation;
        BOOL install;
        HRESULT expected;
    } cases[] = {
        {REGDB_E_CLASSNOTREG, TRUE, REGDB_E_CLASSNOTREG},
        {REGDB_E_CLASSNOTREG, FALSE, REGDB_E_CLASSNOTREG},
        {HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), FALSE, HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.creation << (c.install ? " install" : " uninstall"));
        TestPluginRegistryClass absent(c.creation);
        ASSERT_EQ(S_OK, absent.Registered());
        EXPECT_EQ(c.expected, Plugin().install(c.install, L""));
    }
}

// A registry whose entries cannot be made (a failure, or success without an
// entry) and whose removals fail; it counts the calls it gets.
class FakePluginRegistry : public CComObjectRootEx<CComMultiThreadModel>, public IKXPluginRegistry
{
public:
    BEGIN_COM_MAP(FakePluginRegistry)
        COM_INTERFACE_ENTRY(IKXPluginRegistry)
    END_COM_MAP()
    virtual ~FakePluginRegistry() = default;

    static inline HRESULT s_createResult = E_FAIL;
    static inline long s_creates = 0;
    static inline long s_removes = 0;

    STDMETHOD(GetEntryCount)(REFGUID, long*) noexcept override { return E_NOTIMPL; }
    STDMETHOD(GetEntry)(REFGUID, long, IKXPluginRegistryEntry**) noexcept override { return E_NOTIMPL; }
    STDMETHOD(FindEntry)(REFCLSID, REFGUID, IKXPluginRegistryEntry**) noexcept override { return E_NOTIMPL; }
    STDMETHOD(Refresh)() noexcept override { return E_NOTIMPL; }
    STDMETHOD(CreateEntry)(REFCLSID, REFGUID, IKXPluginRegistryEntry** entry) noexcept override
    {
        ++s_creates;
        *entry = nullptr;
        return s_createResult;
    }
    STDMETHOD(HasEntry)(REFCLSID, REFGUID, VARIANT_BOOL*) noexcept override { return E_NOTIMPL; }
    STDMETHOD(RemoveEntry)(REFCLSID, REFGUID) noexcept override
    {
        ++s_removes;
        return E_ACCESSDENIED;
    }
};

HRESULT WINAPI CreateFakePluginRegistry(IUnknown*, REFIID iid, void** ppv) noexcept
{
    return MakeObjectFor<FakePluginRegistry>(iid, ppv);
}

TEST(PluginInstall, FailuresOfTheRegistryAfterItsCreationAreNotReported)
{
    ClassObjectRegistration registration;
    ASSERT_EQ(S_OK, registration.RegisterClassObject(CLSID_KXPluginRegistry, &CreateFakePluginRegistry));
    for (const HRESULT createResult : {E_FAIL, S_OK}) {
        FakePluginRegistry::s_createResult = createResult;
        FakePluginRegistry::s_creates = 0;
        EXPECT_EQ(S_OK, Plugin().install(TRUE, L"")) << "CreateEntry answered " << createResult;
        EXPECT_EQ(1, FakePluginRegistry::s_creates);
    }
    EXPECT_EQ(S_OK, Plugin().install(FALSE, L""));
    EXPECT_EQ(1, FakePluginRegistry::s_removes);
}

} // namespace
