#include "KXCFPropertyCollection.h"
#include "support/HResult.h"

HRESULT CKXCFPropertyCollection::Create(CKXCFMediaObjectMetaData* owner, IKXCFPropertyCollection** result) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, result);
    *result = nullptr;
    RETURN_HR_IF_NULL(E_INVALIDARG, owner);
    CComObject<CKXCFPropertyCollection>* object = nullptr;
    RETURN_IF_FAILED(CComObject<CKXCFPropertyCollection>::CreateInstance(&object));
    object->m_owner = owner;
    object->AddRef();
    *result = object;
    return S_OK;
}

STDMETHODIMP CKXCFPropertyCollection::GetProperty(BSTR key, IKXValue** value) noexcept
{
    return m_owner->FindProperty(key, value);
}

STDMETHODIMP CKXCFPropertyCollection::SetProperty(BSTR key, IKXValue* value) noexcept
{
    return m_owner->StoreProperty(key, value);
}

STDMETHODIMP CKXCFPropertyCollection::GetCount(long* count) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, count);
    *count = m_owner->PropertyCount();
    return S_OK;
}

STDMETHODIMP CKXCFPropertyCollection::GetOwner(IKXCFMediaObjectMetaData** owner) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, owner);
    *owner = m_owner.Get();
    (*owner)->AddRef();
    return S_OK;
}

STDMETHODIMP CKXCFPropertyCollection::GetKeyCount(long* count) noexcept
{
    return GetCount(count);
}

STDMETHODIMP CKXCFPropertyCollection::GetKey(long index, BSTR* key) noexcept
{
    return m_owner->GetPropertyKey(index, key);
}
