// The plug-in registry through which a search engine finds its plug-ins.
// Every call reads or writes the registry directly: nothing is cached.
#pragma once
#include <windows.h>
#include <optional>
#include "KXPluginRegistry.h"
#include "PluginRegistryStore.h"
#include "support/com/ComObject.h"

class CKXPluginRegistry : public CComObjectRootEx<CComMultiThreadModel>, public IKXPluginRegistry
{
public:
    BEGIN_COM_MAP(CKXPluginRegistry)
        COM_INTERFACE_ENTRY(IKXPluginRegistry)
    END_COM_MAP()

    virtual ~CKXPluginRegistry() = default;
    void Initialize(PluginRegistryStore store) { m_store.emplace(std::move(store)); }

    STDMETHOD(GetEntryCount)(REFGUID category, long* count) noexcept override;
    // Entries of a category in the registry's enumeration order.
    STDMETHOD(GetEntry)(REFGUID category, long index, IKXPluginRegistryEntry** entry) noexcept override;
    // HRESULT_FROM_WIN32(ERROR_NOT_FOUND) when there is no such entry.
    STDMETHOD(FindEntry)(REFCLSID classId, REFGUID category, IKXPluginRegistryEntry** entry) noexcept override;
    STDMETHOD(Refresh)() noexcept override;
    // A new, empty entry; it replaces any entry of the same class and category on Commit.
    STDMETHOD(CreateEntry)(REFCLSID classId, REFGUID category, IKXPluginRegistryEntry** entry) noexcept override;
    STDMETHOD(HasEntry)(REFCLSID classId, REFGUID category, VARIANT_BOOL* exists) noexcept override;
    // S_OK also when there is no such entry.
    STDMETHOD(RemoveEntry)(REFCLSID classId, REFGUID category) noexcept override;

private:
    std::optional<PluginRegistryStore> m_store;
};

// Where KXPluginRegistry keeps its entries, under HKEY_LOCAL_MACHINE.
inline constexpr wchar_t kPluginRegistryPath[] = L"Software\\KXSearch\\Plugins";

// The registry over entries kept under root\path (tests use a key of their own).
HRESULT CreatePluginRegistryAt(HKEY root, const wchar_t* path, REFIID iid, void** ppv) noexcept;
