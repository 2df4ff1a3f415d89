// The configuration holder that carries a query to a search source: objects by id.
#pragma once
#include <windows.h>
#include <map>
#include <string>
#include <wrl/client.h>
#include "KXSearchSyntax.h"
#include "support/com/ComObject.h"

class CKXSearchConfigHolder : public CComObjectRootEx<CComMultiThreadModel>,
                              public CComCoClass<CKXSearchConfigHolder, &CLSID_KXSearchConfigHolder>,
                              public IKXSearchConfigHolder
{
public:
    BEGIN_COM_MAP(CKXSearchConfigHolder)
        COM_INTERFACE_ENTRY(IKXSearchConfigHolder)
    END_COM_MAP()

    virtual ~CKXSearchConfigHolder() = default;

    // Ids match exactly. An id that holds nothing is HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    // a null id or object is E_INVALIDARG.
    STDMETHOD(GetObjectById)(BSTR id, IUnknown** object) noexcept override;
    STDMETHOD(SetObjectById)(BSTR id, IUnknown* object) noexcept override;
    STDMETHOD(RemoveObjectById)(BSTR id) noexcept override;

private:
    std::map<std::wstring, Microsoft::WRL::ComPtr<IUnknown>> m_objects;
};
