// A file's metadata: its format name and its properties by key. The object is
// its own property collection (GetProperties and GetOwner hand out the same
// object), so a lookup allocates nothing and no back reference can dangle.
#pragma once
#include <windows.h>
#include <cstdlib>
#include <new>
#include "KXDataServices.h"
#include "MetaDataPropertyStore.h"
#include "support/SlimLock.h"
#include "support/com/ComObject.h"

// How the registry fills a metadata object of this module: records, turned
// into host values only when a value is asked for. In-process only.
struct IKXMetaDataRecordSink : public IUnknown
{
    // Takes the records over; a key stored before is replaced.
    virtual HRESULT STDMETHODCALLTYPE StoreRecords(MetaDataPropertyRecords& records) noexcept = 0;
    // The file whose text answers the full-text property, read again each time it is asked for.
    virtual HRESULT STDMETHODCALLTYPE SetContentPath(const wchar_t* path) noexcept = 0;
};
__CRT_UUID_DECL(IKXMetaDataRecordSink, 0x5033c73e, 0x83ea, 0x40ed, 0xa9, 0xbf, 0xd8, 0x99, 0x11, 0xba, 0xbe, 0x68)

class CKXCFMediaObjectMetaData : public CComObjectRootEx<CComMultiThreadModelNoCS>,
                                 public IKXCFMediaObjectMetaData,
                                 public IKXCFPropertyCollection,
                                 public IKXCFPropertyKeys,
                                 public IKXMetaDataRecordSink
{
public:
    BEGIN_COM_MAP(CKXCFMediaObjectMetaData)
        COM_INTERFACE_ENTRY(IKXCFMediaObjectMetaData)
        COM_INTERFACE_ENTRY(IKXCFPropertyCollection)
        COM_INTERFACE_ENTRY(IKXCFPropertyKeys)
        COM_INTERFACE_ENTRY(IKXMetaDataRecordSink)
    END_COM_MAP()

    virtual ~CKXCFMediaObjectMetaData() = default;
    // Every result of a query keeps its object, made on the reading thread and
    // released on the engine's: plain heap blocks, without the header of the
    // reading thread's block cache.
    static void* operator new(std::size_t size)
    {
        if (void* object = std::malloc(size)) return object;
        throw std::bad_alloc();
    }
    static void operator delete(void* object) noexcept { std::free(object); }

    // A new, empty metadata object with a reference count of one.
    static HRESULT Create(IKXCFMediaObjectMetaData** result) noexcept;

    STDMETHOD(GetProperties)(IKXCFPropertyCollection** propertyCollection) noexcept override;
    STDMETHOD(GetFormatName)(BSTR* format) noexcept override;
    STDMETHOD(SetFormatName)(BSTR format) noexcept override;

    // Keys compare exactly. S_FALSE and no value for a key that is not stored.
    // The full-text property is a new String of the file's text each time.
    STDMETHOD(GetProperty)(BSTR key, IKXValue** value) noexcept override;
    // A null value removes the key; an empty key is E_INVALIDARG.
    STDMETHOD(SetProperty)(BSTR key, IKXValue* value) noexcept override;
    STDMETHOD(GetCount)(long* count) noexcept override;
    STDMETHOD(GetOwner)(IKXCFMediaObjectMetaData** owner) noexcept override;

    STDMETHOD(GetKeyCount)(long* count) noexcept override;
    // In the order the keys were first stored; a bad index is E_INVALIDARG.
    STDMETHOD(GetKey)(long index, BSTR* key) noexcept override;

    HRESULT STDMETHODCALLTYPE StoreRecords(MetaDataPropertyRecords& records) noexcept override;
    HRESULT STDMETHODCALLTYPE SetContentPath(const wchar_t* path) noexcept override;

private:
    HRESULT GetContentText(IKXValue** value) noexcept;

    // Every result of a query keeps its file's object: a slim lock, the
    // compact store (the format name included) and, for a file that may hold
    // text, its path (never the text) are all it holds.
    kx::SlimLock m_lock;
    MetaDataPropertyStore m_store;
    kx::UniqueBstr m_contentPath;
};
