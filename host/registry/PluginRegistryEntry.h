// One entry of the plug-in registry: edited in memory, written by Commit.
#pragma once
#include <windows.h>
#include <optional>
#include "KXPluginRegistry.h"
#include "PluginRegistryStore.h"
#include "support/com/ComObject.h"

class CKXPluginRegistryEntry : public CComObjectRootEx<CComMultiThreadModel>, public IKXPluginRegistryEntry
{
public:
    BEGIN_COM_MAP(CKXPluginRegistryEntry)
        COM_INTERFACE_ENTRY(IKXPluginRegistryEntry)
    END_COM_MAP()

    virtual ~CKXPluginRegistryEntry() = default;

    STDMETHOD(GetClassId)(GUID* classId) noexcept override;
    STDMETHOD(GetCategory)(GUID* category) noexcept override;
    // A text that was never set reads as a null BSTR.
    STDMETHOD(GetLibraryName)(BSTR* name) noexcept override;
    STDMETHOD(GetCompany)(BSTR* company) noexcept override;
    // A null BSTR unsets the text.
    STDMETHOD(SetCompany)(BSTR company) noexcept override;
    STDMETHOD(SetLibraryName)(BSTR name) noexcept override;
    STDMETHOD(SetCopyright)(BSTR copyright) noexcept override;
    STDMETHOD(SetVersion)(BSTR version) noexcept override;
    // Attribute lists are maps: a key added again takes the new value.
    STDMETHOD(AddCapability)(long key, long value) noexcept override;
    STDMETHOD(AddRequirement)(long key, long value) noexcept override;
    STDMETHOD(GetCopyright)(BSTR* copyright) noexcept override;
    STDMETHOD(GetVersion)(BSTR* version) noexcept override;
    // list: 0 capabilities, 1 requirements, 2 properties; others are E_INVALIDARG.
    STDMETHOD(GetAttributeCount)(long list, long* count) noexcept override;
    STDMETHOD(AddProperty)(long key, long value) noexcept override;
    STDMETHOD(GetAttribute)(long list, long index, long* key, long* value) noexcept override;
    STDMETHOD(Commit)() noexcept override;

    void Initialize(const PluginRegistryStore& store, PluginEntryData data);

private:
    HRESULT SetText(std::optional<std::wstring>& field, BSTR text) noexcept;
    HRESULT GetText(const std::optional<std::wstring>& field, BSTR* text) noexcept;
    HRESULT AddAttribute(PluginAttributeListKind list, long key, long value) noexcept;

    std::optional<PluginRegistryStore> m_store;
    PluginEntryData m_data;
};

// A new entry object over data that Commit writes to store.
HRESULT CreatePluginRegistryEntry(const PluginRegistryStore& store, PluginEntryData data,
                                  IKXPluginRegistryEntry** entry) noexcept;
