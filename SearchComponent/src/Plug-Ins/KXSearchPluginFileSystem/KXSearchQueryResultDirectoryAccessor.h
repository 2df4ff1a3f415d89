// Hands the engine accessors for one found file by asking the data services'
// URI access factory; opens nothing by itself. Lives independently of the
// result that made it.
#pragma once
#include <windows.h>
#include <wrl/client.h>
#include "KXDataServices.h"
#include "KXSearchQuery.h"
#include "support/UniqueResource.h"
#include "support/com/ComObject.h"

class CKXSearchQueryResultDirectoryAccessor : public CComObjectRootEx<CComMultiThreadModel>,
                                              public IKXSearchQueryResultDirectoryAccessor
{
public:
    BEGIN_COM_MAP(CKXSearchQueryResultDirectoryAccessor)
        COM_INTERFACE_ENTRY(IKXSearchQueryResultDirectoryAccessor)
    END_COM_MAP()

    CKXSearchQueryResultDirectoryAccessor() noexcept = default;

    STDMETHOD(GetAccessor)(BSTR kind, VARIANT* accessor) noexcept override;

    virtual ~CKXSearchQueryResultDirectoryAccessor();

    // Takes a reference on the factory and a copy of the path; E_OUTOFMEMORY when the copy fails.
    HRESULT Initialize(IKXDSUriAccessFactory* uriAccessFactory, const wchar_t* path) noexcept;

private:
    Microsoft::WRL::ComPtr<IKXDSUriAccessFactory> m_uriAccessFactory;
    kx::UniqueBstr m_path;
};
static_assert(sizeof(kx::UniqueBstr) == sizeof(BSTR), "the path field keeps the size of a BSTR");

// A new accessor for path with a reference for the caller.
HRESULT CreateDirectoryAccessor(IKXDSUriAccessFactory* uriAccessFactory, const wchar_t* path,
                                IKXSearchQueryResultDirectoryAccessor** accessor) noexcept;
