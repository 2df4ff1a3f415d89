#include "KXDSUriAccessFactory.h"
#include <cwchar>
#include <wrl/client.h>
#include "FileStream.h"
#include "NamesNoReaderReads.h"
#include "support/HResult.h"

using Microsoft::WRL::ComPtr;

STDMETHODIMP CKXDSUriAccessFactory::GetAccessor(BSTR path, BSTR kind, VARIANT* accessor) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, accessor);
    ::VariantInit(accessor);
    RETURN_HR_IF(E_INVALIDARG, path == nullptr || kind == nullptr);
    RETURN_HR_IF(E_INVALIDARG, std::wcscmp(kind, kStreamAccessorKind) != 0);
    ComPtr<IStream> stream;
    // The metadata of a file no reader reads is its size and time: no open for them.
    RETURN_IF_FAILED(NoReaderReadsName(path) ? OpenFileStreamOnFirstRead(path, &stream)
                                             : OpenFileStream(path, &stream));
    accessor->vt = VT_UNKNOWN;
    accessor->punkVal = stream.Detach();
    return S_OK;
}

HRESULT WINAPI CreateUriAccessFactory(IUnknown* outer, REFIID iid, void** ppv) noexcept
{
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return MakeObjectFor<CKXDSUriAccessFactory>(iid, ppv);
}
