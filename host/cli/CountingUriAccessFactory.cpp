/*
 * Wraps the URI access factory of the host's class table and counts successful stream requests in
 * one process-wide counter. FinalConstruct must have fetched the inner factory before GetAccessor,
 * which uses it unchecked.
 */
#include "CountingUriAccessFactory.h"
#include "host/server/HostClassTable.h"
#include "support/HResult.h"

namespace {

// Shared by all instances and raised with an interlocked increment, since accessors may be asked
// for on several threads.
volatile LONG g_streamOpens = 0;

} // namespace

HRESULT CKXSearchCliCountingUriAccessFactory::FinalConstruct() noexcept
{
    // The table is read directly because, with --stats, this class is itself registered under the
    // same CLSID; asking COM for it could lead back here.
    for (const HostClassEntry* entry = GetHostClassTable(); entry->clsid != nullptr; ++entry) {
        if (!::IsEqualCLSID(*entry->clsid, CLSID_KXDSUriAccessFactory)) continue;
        return entry->create(nullptr, IID_IKXDSUriAccessFactory, reinterpret_cast<void**>(m_inner.GetAddressOf()));
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

STDMETHODIMP CKXSearchCliCountingUriAccessFactory::GetAccessor(BSTR path, BSTR kind, VARIANT* accessor) noexcept
{
    const HRESULT hr = m_inner->GetAccessor(path, kind, accessor);
    if (SUCCEEDED(hr) && kind != nullptr && ::wcscmp(kind, kStreamAccessorKind) == 0) {
        ::InterlockedIncrement(&g_streamOpens);
    }
    return hr;
}

long CKXSearchCliCountingUriAccessFactory::StreamOpenCount() noexcept
{
    return g_streamOpens;
}

HRESULT WINAPI CKXSearchCliCountingUriAccessFactory::Create(IUnknown* outer, REFIID iid, void** ppv) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, ppv);
    *ppv = nullptr;
    RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer != nullptr);
    return MakeObjectFor<CKXSearchCliCountingUriAccessFactory>(iid, ppv);
}
