// The property collection of one metadata object: a view that holds its owner.
#pragma once
#include <windows.h>
#include <wrl/client.h>
#include "KXDataServices.h"
#include "KXCFMediaObjectMetaData.h"
#include "support/com/ComObject.h"

class CKXCFPropertyCollection : public CComObjectRootEx<CComMultiThreadModel>,
                                public IKXCFPropertyCollection,
                                public IKXCFPropertyKeys
{
public:
    BEGIN_COM_MAP(CKXCFPropertyCollection)
        COM_INTERFACE_ENTRY(IKXCFPropertyCollection)
        COM_INTERFACE_ENTRY(IKXCFPropertyKeys)
    END_COM_MAP()

    virtual ~CKXCFPropertyCollection() = default;

    static HRESULT Create(CKXCFMediaObjectMetaData* owner, IKXCFPropertyCollection** result) noexcept;

    // S_FALSE and no value for a key that is not stored.
    STDMETHOD(GetProperty)(BSTR key, IKXValue** value) noexcept override;
    // A null value removes the key.
    STDMETHOD(SetProperty)(BSTR key, IKXValue* value) noexcept override;
    STDMETHOD(GetCount)(long* count) noexcept override;
    STDMETHOD(GetOwner)(IKXCFMediaObjectMetaData** owner) noexcept override;

    STDMETHOD(GetKeyCount)(long* count) noexcept override;
    STDMETHOD(GetKey)(long index, BSTR* key) noexcept override;

private:
    Microsoft::WRL::ComPtr<CKXCFMediaObjectMetaData> m_owner;
};
