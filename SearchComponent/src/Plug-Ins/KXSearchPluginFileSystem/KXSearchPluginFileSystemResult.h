// One found file as the engine sees it: name, full path, source type, and an
// accessor for the file. Filled once at creation, unchanged afterwards, so the
// getters need no lock, and the object root keeps none. A query keeps every
// result, so a result keeps little: the source type is the constant, and a
// path that ends in the name is kept as its folder, shared with the other
// results of that folder, and the name.
#pragma once
#include <windows.h>
#include <cstdint>
#include <wrl/client.h>
#include "KXDataServices.h"
#include "KXSearchQuery.h"
#include "SharedFolder.h"
#include "support/com/ComObject.h"

// A text of a result: a copy of its own, or a borrowed constant. One word per
// text, since a query keeps every result: an own copy is a block of exactly
// its length (no BSTR, whose allocator rounds up to 16 bytes), marked by the
// lowest bit of the pointer (a heap block never starts at an odd address).
class CResultText
{
public:
    CResultText() noexcept = default;
    ~CResultText() { Free(); }
    CResultText(const CResultText&) = delete;
    CResultText& operator=(const CResultText&) = delete;

    const wchar_t* Get() const noexcept { return reinterpret_cast<const wchar_t*>(m_bits & ~kOwned); }
    void Borrow(const wchar_t* text) noexcept;
    // A copy up to the first NUL; null stays null. Nothing happens for the
    // very text held. On failure the text is null and E_OUTOFMEMORY returned.
    HRESULT Replace(const wchar_t* text) noexcept;
    // A new BSTR of the text, or null.
    HRESULT CopyTo(BSTR* out) const noexcept;

private:
    static constexpr uintptr_t kOwned = 1;
    void Free() noexcept;

    uintptr_t m_bits = 0;
};

class CKXSearchPluginFileSystemResult : public CComObjectRootEx<CComMultiThreadModelNoCS>, public IKXSearchQueryResult2
{
public:
    BEGIN_COM_MAP(CKXSearchPluginFileSystemResult)
        COM_INTERFACE_ENTRY(IKXSearchQueryResult)
        COM_INTERFACE_ENTRY(IKXSearchQueryResult2)
    END_COM_MAP()

    CKXSearchPluginFileSystemResult() noexcept;

    STDMETHOD(GetName)(BSTR* name) noexcept override;
    STDMETHOD(GetPath)(BSTR* path) noexcept override;
    STDMETHOD(GetObject)(VARIANT* object) noexcept override;
    STDMETHOD(GetNumber)(double* number) noexcept override;
    STDMETHOD(GetSourceType)(BSTR* sourceType) noexcept override;

    virtual ~CKXSearchPluginFileSystemResult();
    virtual HRESULT GetMetaData(IKXCFMediaObjectMetaData** metaData) noexcept;
    virtual HRESULT SetPath(const wchar_t* path) noexcept; // kept for the vtable's layout
    virtual HRESULT SetName(const wchar_t* name) noexcept;
    virtual HRESULT SetSourceType(const wchar_t* sourceType) noexcept;
    virtual HRESULT SetNumber(double number) noexcept; // kept for the vtable's layout

private:
    friend HRESULT CreateResult(IKXDSUriAccessFactory*, const wchar_t*, const wchar_t*, IKXCFMediaObjectMetaData*,
                                IKXSearchQueryResult**) noexcept;

    Microsoft::WRL::ComPtr<IKXDSUriAccessFactory> m_uriAccessFactory;
    Microsoft::WRL::ComPtr<IKXCFMediaObjectMetaData> m_metaData;
    // The path is m_folder followed by m_name, or m_path when it is not.
    HRESULT SetPathAndName(const wchar_t* path, const wchar_t* name) noexcept;
    HRESULT ComposedPath(BSTR* path) const noexcept;

    SharedFolder m_folder;
    CResultText m_path;
    CResultText m_name;
    CResultText m_sourceType;
    double m_number = 0.0;
};

// The source type every result of this plug-in announces.
inline constexpr const wchar_t* kLocalFileSystemSourceType =
    L"KXSEARCH.SourceType.LocalFileSystem..{E0153250-0B74-473c-B9F7-114BD7A5371F}";

// A new result with a reference for the caller; factory, strings and metadata may be null.
HRESULT CreateResult(IKXDSUriAccessFactory* uriAccessFactory, const wchar_t* path, const wchar_t* name,
                     IKXCFMediaObjectMetaData* metaData, IKXSearchQueryResult** result) noexcept;
