// The type object a host value reports: its name and code.
#pragma once
#include <windows.h>
#include "KXValues.h"
#include "support/com/ComObject.h"

class CKXHostValueType : public CComObjectRootEx<CComMultiThreadModel>, public IKXValueType
{
public:
    BEGIN_COM_MAP(CKXHostValueType)
        COM_INTERFACE_ENTRY(IKXValueType)
    END_COM_MAP()

    virtual ~CKXHostValueType() = default;

    STDMETHOD(GetTypeName)(BSTR* name) noexcept override;
    STDMETHOD(GetTypeCode)(long* code) noexcept override;

private:
    friend HRESULT CreateHostValueType(long code, IKXValueType** type) noexcept;
    long m_code = -1;
};

// A new type object for a code of the host's table; E_INVALIDARG for any other code.
HRESULT CreateHostValueType(long code, IKXValueType** type) noexcept;
