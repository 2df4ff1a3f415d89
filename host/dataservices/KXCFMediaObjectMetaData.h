// A file's metadata: its format name and its properties by key. The property
// collection handed out is a view onto this object (and keeps it alive), so
// GetOwner needs no back reference that could dangle or form a cycle.
#pragma once
#include <windows.h>
#include <string>
#include <utility>
#include <vector>
#include <wrl/client.h>
#include "KXDataServices.h"
#include "support/com/ComObject.h"

class CKXCFMediaObjectMetaData : public CComObjectRootEx<CComMultiThreadModel>, public IKXCFMediaObjectMetaData
{
public:
    BEGIN_COM_MAP(CKXCFMediaObjectMetaData)
        COM_INTERFACE_ENTRY(IKXCFMediaObjectMetaData)
    END_COM_MAP()

    virtual ~CKXCFMediaObjectMetaData() = default;

    // A new, empty metadata object with a reference count of one.
    static HRESULT Create(IKXCFMediaObjectMetaData** result) noexcept;

    STDMETHOD(GetProperties)(IKXCFPropertyCollection** propertyCollection) noexcept override;
    STDMETHOD(GetFormatName)(BSTR* format) noexcept override;
    STDMETHOD(SetFormatName)(BSTR format) noexcept override;

    // The collection's operations, under the object lock. Keys compare exactly.
    // S_FALSE and no value when the key is not stored.
    HRESULT FindProperty(BSTR key, IKXValue** value) noexcept;
    // A null value removes the key; an empty key is E_INVALIDARG.
    HRESULT StoreProperty(BSTR key, IKXValue* value) noexcept;
    long PropertyCount() noexcept;
    // In the order the keys were first stored; a bad index is E_INVALIDARG.
    HRESULT GetPropertyKey(long index, BSTR* key) noexcept;

private:
    using StoredProperty = std::pair<std::wstring, Microsoft::WRL::ComPtr<IKXValue>>;
    std::vector<StoredProperty>::iterator Find(BSTR key);

    std::vector<StoredProperty> m_properties;
    std::wstring m_formatName;
};
