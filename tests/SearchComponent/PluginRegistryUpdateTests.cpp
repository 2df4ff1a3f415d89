#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wrl/client.h>
#include "DllInstallHook.h"
#include "KXPluginRegistry.h"
#include "KXSearchQuery.h"
#include "PluginRegistryUpdate.h"
#include "host/registry/PluginRegistry.h"
#include "support/com/ClassObjectRegistration.h"
#include "support/com/ComObject.h"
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

HRESULT PushedFirst(BOOL install) noexcept
{
    return Record(L"first", install, S_OK);
}
HRESULT PushedSecond(BOOL install) noexcept
{
    return Record(L"second", install, E_ACCESSDENIED);
}
HRESULT PushedLast(BOOL install) noexcept
{
    return Record(L"last", install, S_FALSE);
}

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

std::wstring TextOf(BSTR text)
{
    return text ? std::wstring(text) : L"<null>";
}

// An entry and a registry that log every call they get and refuse them all,
// except the creation of the entry for the second category.
class LoggingEntry : public CComObjectRootEx<CComMultiThreadModel>, public IKXPluginRegistryEntry
{
public:
    BEGIN_COM_MAP(LoggingEntry)
        COM_INTERFACE_ENTRY(IKXPluginRegistryEntry)
    END_COM_MAP()
    virtual ~LoggingEntry() = default;

    STDMETHOD(GetClassId)(GUID*) noexcept override { return E_NOTIMPL; }
    STDMETHOD(GetCategory)(GUID*) noexcept override { return E_NOTIMPL; }
    STDMETHOD(GetLibraryName)(BSTR*) noexcept override { return E_NOTIMPL; }
    STDMETHOD(GetCompany)(BSTR*) noexcept override { return E_NOTIMPL; }
    STDMETHOD(SetCompany)(BSTR text) noexcept override { return Log(L"SetCompany " + TextOf(text)); }
    STDMETHOD(SetLibraryName)(BSTR text) noexcept override { return Log(L"SetLibraryName " + TextOf(text)); }
    STDMETHOD(SetCopyright)(BSTR text) noexcept override { return Log(L"SetCopyright " + TextOf(text)); }
    STDMETHOD(SetVersion)(BSTR text) noexcept override { return Log(L"SetVersion " + TextOf(text)); }
    STDMETHOD(AddCapability)(long key, long value) noexcept override { return Log(L"AddCapability", key, value); }
    STDMETHOD(AddRequirement)(long key, long value) noexcept override { return Log(L"AddRequirement", key, value); }
    STDMETHOD(GetCopyright)(BSTR*) noexcept override { return E_NOTIMPL; }
    STDMETHOD(GetVersion)(BSTR*) noexcept override { return E_NOTIMPL; }
    STDMETHOD(GetAttributeCount)(long, long*) noexcept override { return E_NOTIMPL; }
    STDMETHOD(AddProperty)(long key, long value) noexcept override { return Log(L"AddProperty", key, value); }
    STDMETHOD(GetAttribute)(long, long, long*, long*) noexcept override { return E_NOTIMPL; }
    STDMETHOD(Commit)() noexcept override { return Log(L"Commit"); }

private:
    static HRESULT Log(const std::wstring& call)
    {
        g_calls.push_back(call);
        return E_FAIL;
    }
    static HRESULT Log(const wchar_t* call, long key, long value)
    {
        return Log(std::wstring(call) + L" " + std::to_wstring(key) + L"=" + std::to_wstring(value));
    }
};

// {6A3D0C52-91F4-4C61-8E0B-2D7F5B1C9A40}
constexpr GUID kSecondCategory = {0x6a3d0c52, 0x91f4, 0x4c61, {0x8e, 0x0b, 0x2d, 0x7f, 0x5b, 0x1c, 0x9a, 0x40}};

class LoggingRegistry : public CComObjectRootEx<CComMultiThreadModel>, public IKXPluginRegistry
{
public:
    BEGIN_COM_MAP(LoggingRegistry)
        COM_INTERFACE_ENTRY(IKXPluginRegistry)
    END_COM_MAP()
    virtual ~LoggingRegistry() = default;

    STDMETHOD(GetEntryCount)(REFGUID, long*) noexcept override { return E_NOTIMPL; }
    STDMETHOD(GetEntry)(REFGUID, long, IKXPluginRegistryEntry**) noexcept override { return E_NOTIMPL; }
    STDMETHOD(FindEntry)(REFCLSID, REFGUID, IKXPluginRegistryEntry**) noexcept override { return E_NOTIMPL; }
    STDMETHOD(Refresh)() noexcept override { return E_NOTIMPL; }
    STDMETHOD(CreateEntry)(REFCLSID classId, REFGUID category, IKXPluginRegistryEntry** entry) noexcept override
    {
        g_calls.push_back(L"CreateEntry " + Describe(classId, category));
        *entry = nullptr;
        if (!::IsEqualGUID(category, kSecondCategory)) return E_ACCESSDENIED;
        return MakeObjectFor<LoggingEntry>(IID_PPV_ARGS(entry));
    }
    STDMETHOD(HasEntry)(REFCLSID, REFGUID, VARIANT_BOOL*) noexcept override { return E_NOTIMPL; }
    STDMETHOD(RemoveEntry)(REFCLSID classId, REFGUID category) noexcept override
    {
        g_calls.push_back(L"RemoveEntry " + Describe(classId, category));
        return E_ACCESSDENIED;
    }

private:
    static std::wstring Describe(REFCLSID classId, REFGUID category)
    {
        const bool source = ::IsEqualGUID(classId, CLSID_KXSearchPluginFileSystemSource);
        const bool plugin = ::IsEqualGUID(category, CATID_KXSearchPlugin);
        return std::wstring(source ? L"source" : L"other") + L"/" +
               (plugin                                     ? L"plugin"
                : ::IsEqualGUID(category, kSecondCategory) ? L"second"
                                                           : L"other");
    }
};

HRESULT WINAPI CreateLoggingRegistry(IUnknown*, REFIID iid, void** ppv) noexcept
{
    return MakeObjectFor<LoggingRegistry>(iid, ppv);
}

// A category whose entry cannot be made is skipped; every entry call is made
// in its fixed order, lists in key order, and no refusal reaches the caller.
TEST(PluginRegistryUpdate, EntryCallsComeInTheirFixedOrderAndRefusalsAreIgnored)
{
    ClassObjectRegistration registration;
    ASSERT_EQ(S_OK, registration.RegisterClassObject(CLSID_KXPluginRegistry, &CreateLoggingRegistry));
    const GUID categories[] = {CATID_KXSearchPlugin, kSecondCategory, GUID_NULL};
    const PluginAttributeList capabilities{{9, 90}, {3, 30}};
    const PluginAttributeList requirements{{5, 50}};
    const PluginAttributeList properties{{2, 20}, {1, 10}};

    g_calls.clear();
    EXPECT_EQ(S_OK, UpdatePluginRegistryEntries(CLSID_KXSearchPluginFileSystemSource, categories,
                                                {capabilities, requirements, properties}, TRUE));
    EXPECT_EQ((std::vector<std::wstring>{L"CreateEntry source/plugin", L"CreateEntry source/second",
                                         L"SetLibraryName KXSearchLib", L"SetCompany KX Search Project",
                                         L"SetCopyright Copyright (C) 2026 KX Search Project", L"SetVersion <null>",
                                         L"AddCapability 3=30", L"AddCapability 9=90", L"AddRequirement 5=50",
                                         L"AddProperty 1=10", L"AddProperty 2=20", L"Commit"}),
              g_calls);

    g_calls.clear();
    EXPECT_EQ(S_OK, UpdatePluginRegistryEntries(CLSID_KXSearchPluginFileSystemSource, categories,
                                                {capabilities, requirements, properties}, FALSE));
    EXPECT_EQ((std::vector<std::wstring>{L"RemoveEntry source/plugin", L"RemoveEntry source/second"}), g_calls);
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
    ClassObjectRegistration registration;
    ASSERT_EQ(S_OK, registration.RegisterClassObject(CLSID_KXPluginRegistry, &CreateRegistryOverTestKey));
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

    EXPECT_EQ(S_OK,
              UpdatePluginRegistryEntries(CLSID_KXSearchPluginFileSystemSource, categories, {none, none, none}, FALSE));
    VARIANT_BOOL exists = VARIANT_TRUE;
    ASSERT_EQ(S_OK, registry->HasEntry(CLSID_KXSearchPluginFileSystemSource, CATID_KXSearchPlugin, &exists));
    EXPECT_EQ(VARIANT_FALSE, exists);
}

} // namespace
