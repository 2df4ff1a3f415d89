// The creatable entry to the host's values: hands out a value factory.
#pragma once
#include <windows.h>
#include "KXValues.h"
#include "support/com/ComObject.h"

class CKXHostValueFactoryProvider : public CComObjectRootEx<CComMultiThreadModel>,
                                    public CComCoClass<CKXHostValueFactoryProvider, &CLSID_KXValueFactoryProvider>,
                                    public IKXValueFactoryProvider
{
public:
    BEGIN_COM_MAP(CKXHostValueFactoryProvider)
        COM_INTERFACE_ENTRY(IKXValueFactoryProvider)
    END_COM_MAP()

    virtual ~CKXHostValueFactoryProvider() = default;

    STDMETHOD(GetValueFactory)(IKXValueFactory** factory) noexcept override;
};
