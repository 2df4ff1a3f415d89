// Makes the empty metadata objects that the registry's ReadMetaData fills.
#pragma once
#include <windows.h>
#include "KXDataServices.h"
#include "support/com/ComObject.h"

class CKXCFMediaObjectMetaDataFactory
    : public CComObjectRootEx<CComMultiThreadModel>,
      public CComCoClass<CKXCFMediaObjectMetaDataFactory, &CLSID_KXCFMediaObjectMetaDataFactory>,
      public IKXCFMediaObjectMetaDataFactory
{
public:
    BEGIN_COM_MAP(CKXCFMediaObjectMetaDataFactory)
        COM_INTERFACE_ENTRY(IKXCFMediaObjectMetaDataFactory)
    END_COM_MAP()

    virtual ~CKXCFMediaObjectMetaDataFactory() = default;

    STDMETHOD(CreateMetaData)(IKXCFMediaObjectMetaData** metaData) noexcept override;
};
