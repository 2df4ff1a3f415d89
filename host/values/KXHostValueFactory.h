// The host's value factory: value types and new, unset values by type name.
#pragma once
#include <windows.h>
#include "KXValues.h"
#include "support/com/ComObject.h"

class CKXHostValueFactory : public CComObjectRootEx<CComMultiThreadModel>, public IKXValueFactory
{
public:
    BEGIN_COM_MAP(CKXHostValueFactory)
        COM_INTERFACE_ENTRY(IKXValueFactory)
    END_COM_MAP()

    virtual ~CKXHostValueFactory() = default;

    // Unknown or null type names give E_INVALIDARG.
    STDMETHOD(FindValueType)(BSTR typeName, IKXValueType** type) noexcept override;
    STDMETHOD(CreateValue)(BSTR typeName, IKXValue** value) noexcept override;
};
