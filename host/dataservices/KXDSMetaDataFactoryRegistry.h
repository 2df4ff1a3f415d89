// Reads a file's tags with TagLib from the stream it is handed into a metadata
// object. Holds no state but a counter and the metadata cache (which guards
// its own), so any number of worker threads may read different files through
// one registry at once.
#pragma once
#include <windows.h>
#include "KXDataServices.h"
#include "support/com/ComObject.h"
#ifdef KX_KEEPS_METADATA_CACHE
#include "MetaDataCache.h"
#endif

class CKXDSMetaDataFactoryRegistry
    : public CComObjectRootEx<CComMultiThreadModel>,
      public CComCoClass<CKXDSMetaDataFactoryRegistry, &CLSID_KXDSMetaDataFactoryRegistry>,
      public IKXDSMetaDataFactoryRegistry
{
public:
    BEGIN_COM_MAP(CKXDSMetaDataFactoryRegistry)
        COM_INTERFACE_ENTRY(IKXDSMetaDataFactoryRegistry)
    END_COM_MAP()

    virtual ~CKXDSMetaDataFactoryRegistry() = default;

    // The media formats that can be read, by name.
    STDMETHOD(GetFormatCount)(long* count) noexcept override;
    STDMETHOD(GetFormatName)(long index, BSTR* name) noexcept override;
    // By the file name's extension alone; content is looked at only by ReadMetaData.
    STDMETHOD(CanRead)(BSTR fileName, VARIANT_BOOL* canRead) noexcept override;
    // How many ReadMetaData calls on this object have read a media format (S_OK).
    STDMETHOD(GetReadCount)(long* count) noexcept override;
    // flags is reserved (0). S_OK when a format read the stream; KXDS_S_NOTMEDIA
    // when none did but the stream's size and time were stored;
    // KXDS_E_UNREADABLEMEDIA when neither; a failed read's HRESULT (E_ABORT once
    // reading is stopped) with nothing stored.
    STDMETHOD(ReadMetaData)(long flags, IStream* stream, IKXCFMediaObjectMetaData* metaData) noexcept override;

private:
    volatile LONG m_readCount = 0;
#ifdef KX_KEEPS_METADATA_CACHE
    // For a stream that answers IKXDSListedStream; written out at the final release.
    MetaDataCache m_cache;
#endif
};
