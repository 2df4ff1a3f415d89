// Opens files by path for the plug-in and the engine, and by name in an open
// folder for a walk that listed it, at once or at the stream's first read.
// The one accessor kind served is "KXDS.Accessor.Stream": a read-only IStream
// over the file.
#pragma once
#include <windows.h>
#include "KXDataServices.h"
#include "support/com/ComObject.h"

class CKXDSUriAccessFactory : public CComObjectRootEx<CComMultiThreadModel>,
                              public IKXDSUriAccessFactory,
                              public IKXDSFolderFileAccess,
                              public IKXDSListedFileAccess
{
public:
    BEGIN_COM_MAP(CKXDSUriAccessFactory)
        COM_INTERFACE_ENTRY(IKXDSUriAccessFactory)
        COM_INTERFACE_ENTRY(IKXDSFolderFileAccess)
        COM_INTERFACE_ENTRY(IKXDSListedFileAccess)
    END_COM_MAP()

    virtual ~CKXDSUriAccessFactory() = default;

    // Unknown kinds give E_INVALIDARG; a file that cannot be opened gives the
    // open's failure as an HRESULT. The VARIANT is out only.
    STDMETHOD(GetAccessor)(BSTR path, BSTR kind, VARIANT* accessor) noexcept override;
    // IKXDSFolderFileAccess
    STDMETHOD(OpenStreamInFolder)(HANDLE folder, BSTR name, BSTR path, IStream** stream) noexcept override;
    // IKXDSListedFileAccess: nothing is opened before the stream's first read (ListedFileStream.h).
    STDMETHOD(OpenListedFile)(HANDLE folder, BSTR name, BSTR path, const KXDSListedFile* listed,
                              IStream** stream) noexcept override;
};

HRESULT WINAPI CreateUriAccessFactory(IUnknown* outer, REFIID iid, void** ppv) noexcept;
