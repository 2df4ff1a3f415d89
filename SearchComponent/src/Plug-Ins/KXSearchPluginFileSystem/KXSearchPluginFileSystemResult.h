// One found file as the engine sees it: name, full path, source type, and an
// accessor for the file. Filled once at creation, unchanged afterwards, so the
// getters need no lock.
#pragma once
#include <windows.h>
#include <wrl/client.h>
#include "KXDataServices.h"
#include "KXSearchQuery.h"
#include "support/com/ComObject.h"

class CKXSearchPluginFileSystemResult : public CComObjectRootEx<CComMultiThreadModel>, public IKXSearchQueryResult2
{
public:
    BEGIN_COM_MAP(CKXSearchPluginFileSystemResult)
        COM_INTERFACE_ENTRY(IKXSearchQueryResult)
        COM_INTERFACE_ENTRY(IKXSearchQueryResult2)
    END_COM_MAP()

    CKXSearchPluginFileSystemResult() noexcept = default;
    HRESULT FinalConstruct() noexcept;

    STDMETHOD(GetName)(BSTR* name) noexcept override;
    STDMETHOD(GetPath)(BSTR* path) noexcept override;
    STDMETHOD(GetObject)(VARIANT* object) noexcept override;
    STDMETHOD(GetNumber)(double* number) noexcept override;
    STDMETHOD(GetSourceType)(BSTR* sourceType) noexcept override;

    virtual ~CKXSearchPluginFileSystemResult();
    virtual HRESULT GetMetaData(IKXCFMediaObjectMetaData** metaData) noexcept;
    virtual HRESULT SetPath(const wchar_t* path) noexcept;
    virtual HRESULT SetName(const wchar_t* name) noexcept;
    virtual HRESULT SetSourceType(const wchar_t* sourceType) noexcept;
    virtual HRESULT SetNumber(double number) noexcept;

private:
    friend HRESULT CreateResult(IKXDSUriAccessFactory*, const wchar_t*, const wchar_t*, IKXCFMediaObjectMetaData*,
                                IKXSearchQueryResult**) noexcept;

    Microsoft::WRL::ComPtr<IKXDSUriAccessFactory> m_uriAccessFactory;
    Microsoft::WRL::ComPtr<IKXCFMediaObjectMetaData> m_metaData;
    BSTR m_path = nullptr;
    BSTR m_name = nullptr;
    BSTR m_sourceType = nullptr;
    double m_number = 0.0;
};

// The source type every result of this plug-in announces.
inline constexpr const wchar_t* kLocalFileSystemSourceType =
    L"KXSEARCH.SourceType.LocalFileSystem..{E0153250-0B74-473c-B9F7-114BD7A5371F}";

// A new result with a reference for the caller; factory, strings and metadata may be null.
HRESULT CreateResult(IKXDSUriAccessFactory* uriAccessFactory, const wchar_t* path, const wchar_t* name,
                     IKXCFMediaObjectMetaData* metaData, IKXSearchQueryResult** result) noexcept;
