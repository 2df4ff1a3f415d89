#include "KXCFMediaObjectMetaData.h"
#include <algorithm>
#include "KXCFPropertyCollection.h"
#include "support/ComException.h"
#include "support/HResult.h"

namespace {

std::wstring FromBstr(BSTR text)
{
    return text == nullptr ? std::wstring() : std::wstring(text, ::SysStringLen(text));
}

HRESULT ToBstr(const std::wstring& text, BSTR* result) noexcept
{
    *result = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    RETURN_IF_NULL_ALLOC(*result);
    return S_OK;
}

} // namespace

HRESULT CKXCFMediaObjectMetaData::Create(IKXCFMediaObjectMetaData** result) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, result);
    *result = nullptr;
    CComObject<CKXCFMediaObjectMetaData>* object = nullptr;
    RETURN_IF_FAILED(CComObject<CKXCFMediaObjectMetaData>::CreateInstance(&object));
    object->AddRef();
    *result = object;
    return S_OK;
}

STDMETHODIMP CKXCFMediaObjectMetaData::GetProperties(IKXCFPropertyCollection** propertyCollection) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, propertyCollection);
    *propertyCollection = nullptr;
    return CKXCFPropertyCollection::Create(this, propertyCollection);
}

STDMETHODIMP CKXCFMediaObjectMetaData::GetFormatName(BSTR* format) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, format);
    *format = nullptr;
    kx::CriticalSectionGuard guard(m_critsec);
    return ToBstr(m_formatName, format);
}

STDMETHODIMP CKXCFMediaObjectMetaData::SetFormatName(BSTR format) noexcept
{
    return kx::GuardedCall([&]() -> HRESULT {
        std::wstring name = FromBstr(format);
        kx::CriticalSectionGuard guard(m_critsec);
        m_formatName.swap(name);
        return S_OK;
    });
}

std::vector<CKXCFMediaObjectMetaData::StoredProperty>::iterator CKXCFMediaObjectMetaData::Find(BSTR key)
{
    const UINT length = key == nullptr ? 0 : ::SysStringLen(key);
    return std::find_if(m_properties.begin(), m_properties.end(), [&](const StoredProperty& stored) {
        return stored.first.size() == length && std::wmemcmp(stored.first.data(), key, length) == 0;
    });
}

HRESULT CKXCFMediaObjectMetaData::FindProperty(BSTR key, IKXValue** value) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, value);
    *value = nullptr;
    kx::CriticalSectionGuard guard(m_critsec);
    const auto found = Find(key);
    if (found == m_properties.end()) return S_FALSE;
    *value = found->second.Get();
    (*value)->AddRef();
    return S_OK;
}

HRESULT CKXCFMediaObjectMetaData::StoreProperty(BSTR key, IKXValue* value) noexcept
{
    RETURN_HR_IF(E_INVALIDARG, key == nullptr || ::SysStringLen(key) == 0);
    return kx::GuardedCall([&]() -> HRESULT {
        kx::CriticalSectionGuard guard(m_critsec);
        const auto found = Find(key);
        if (value == nullptr) {
            if (found != m_properties.end()) m_properties.erase(found);
            return S_OK;
        }
        if (found != m_properties.end()) {
            found->second = value;
            return S_OK;
        }
        m_properties.emplace_back(FromBstr(key), value);
        return S_OK;
    });
}

long CKXCFMediaObjectMetaData::PropertyCount() noexcept
{
    kx::CriticalSectionGuard guard(m_critsec);
    return static_cast<long>(m_properties.size());
}

HRESULT CKXCFMediaObjectMetaData::GetPropertyKey(long index, BSTR* key) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, key);
    *key = nullptr;
    kx::CriticalSectionGuard guard(m_critsec);
    RETURN_HR_IF(E_INVALIDARG, index < 0 || static_cast<size_t>(index) >= m_properties.size());
    return ToBstr(m_properties[static_cast<size_t>(index)].first, key);
}
