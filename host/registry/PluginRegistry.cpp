#include "PluginRegistry.h"
#include <vector>
#include <wrl/client.h>
#include "PluginRegistryEntry.h"
#include "support/ComException.h"
#include "support/HResult.h"

using Microsoft::WRL::ComPtr;

STDMETHODIMP CKXPluginRegistry::GetEntryCount(REFGUID category, long* count) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, count);
    *count = 0;
    std::vector<CLSID> classIds;
    RETURN_IF_FAILED(m_store->ListClassIds(category, classIds));
    *count = static_cast<long>(classIds.size());
    return S_OK;
}

STDMETHODIMP CKXPluginRegistry::GetEntry(REFGUID category, long index, IKXPluginRegistryEntry** entry) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, entry);
    *entry = nullptr;
    std::vector<CLSID> classIds;
    RETURN_IF_FAILED(m_store->ListClassIds(category, classIds));
    RETURN_HR_IF(E_INVALIDARG, index < 0 || static_cast<size_t>(index) >= classIds.size());
    return FindEntry(classIds[static_cast<size_t>(index)], category, entry);
}

STDMETHODIMP CKXPluginRegistry::FindEntry(REFCLSID classId, REFGUID category, IKXPluginRegistryEntry** entry) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, entry);
    *entry = nullptr;
    PluginEntryData data;
    RETURN_IF_FAILED(m_store->Read(classId, category, data));
    return CreatePluginRegistryEntry(*m_store, std::move(data), entry);
}

STDMETHODIMP CKXPluginRegistry::Refresh() noexcept
{
    return S_OK;
}

STDMETHODIMP CKXPluginRegistry::CreateEntry(REFCLSID classId, REFGUID category, IKXPluginRegistryEntry** entry) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, entry);
    *entry = nullptr;
    PluginEntryData data;
    data.classId = classId;
    data.category = category;
    return CreatePluginRegistryEntry(*m_store, std::move(data), entry);
}

STDMETHODIMP CKXPluginRegistry::HasEntry(REFCLSID classId, REFGUID category, VARIANT_BOOL* exists) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, exists);
    *exists = VARIANT_FALSE;
    PluginEntryData data;
    const HRESULT hr = m_store->Read(classId, category, data);
    if (hr == HRESULT_FROM_WIN32(ERROR_NOT_FOUND)) return S_OK;
    RETURN_IF_FAILED(hr);
    *exists = VARIANT_TRUE;
    return S_OK;
}

STDMETHODIMP CKXPluginRegistry::RemoveEntry(REFCLSID classId, REFGUID category) noexcept
{
    return m_store->Remove(classId, category);
}

HRESULT CreatePluginRegistryAt(HKEY root, const wchar_t* path, REFIID iid, void** ppv) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, ppv);
    *ppv = nullptr;
    RETURN_HR_IF_NULL(E_INVALIDARG, path);
    return kx::GuardedCall([&] { return MakeObjectFor<CKXPluginRegistry>(iid, ppv, PluginRegistryStore(root, path)); });
}

HRESULT WINAPI CreatePluginRegistry(IUnknown* outer, REFIID iid, void** ppv) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, ppv);
    *ppv = nullptr;
    RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer != nullptr);
    return CreatePluginRegistryAt(HKEY_LOCAL_MACHINE, kPluginRegistryPath, iid, ppv);
}
