#include "KXCFMediaObjectMetaDataFactory.h"
#include "KXCFMediaObjectMetaData.h"

STDMETHODIMP CKXCFMediaObjectMetaDataFactory::CreateMetaData(IKXCFMediaObjectMetaData** metaData) noexcept
{
    return CKXCFMediaObjectMetaData::Create(metaData);
}

HRESULT WINAPI CreateMediaObjectMetaDataFactory(IUnknown* outer, REFIID iid, void** ppv) noexcept
{
    return CKXCFMediaObjectMetaDataFactory::CreateInstance(outer, iid, ppv);
}
