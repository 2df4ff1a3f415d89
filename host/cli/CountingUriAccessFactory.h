// A diagnostic stand-in for the host's URI access factory that counts the
// file streams it opens, so that --stats can show that a refinement reads no
// file again. It forwards every call to the host's own factory.
#pragma once
#include <windows.h>
#include <wrl/client.h>
#include "KXDataServices.h"
#include "support/com/ComObject.h"

class CKXSearchCliCountingUriAccessFactory : public CComObjectRootEx<CComMultiThreadModel>, public IKXDSUriAccessFactory
{
public:
    BEGIN_COM_MAP(CKXSearchCliCountingUriAccessFactory)
        COM_INTERFACE_ENTRY(IKXDSUriAccessFactory)
    END_COM_MAP()

    virtual ~CKXSearchCliCountingUriAccessFactory() = default;
    HRESULT FinalConstruct() noexcept;

    STDMETHOD(GetAccessor)(BSTR path, BSTR kind, VARIANT* accessor) noexcept override;

    // Streams opened by every instance in this process.
    static long StreamOpenCount() noexcept;
    // The class's creation function, for the in-process class registration.
    static HRESULT WINAPI Create(IUnknown* outer, REFIID iid, void** ppv) noexcept;

private:
    Microsoft::WRL::ComPtr<IKXDSUriAccessFactory> m_inner;
};
