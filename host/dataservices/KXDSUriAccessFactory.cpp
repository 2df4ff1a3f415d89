#include "KXDSUriAccessFactory.h"
#include <cwchar>
#include <wrl/client.h>
#include "FileStream.h"
#include "ListedFileStream.h"
#include "support/HResult.h"

using Microsoft::WRL::ComPtr;

STDMETHODIMP CKXDSUriAccessFactory::GetAccessor(BSTR path, BSTR kind, VARIANT* accessor) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, accessor);
    ::VariantInit(accessor);
    RETURN_HR_IF(E_INVALIDARG, path == nullptr || kind == nullptr);
    RETURN_HR_IF(E_INVALIDARG, std::wcscmp(kind, kStreamAccessorKind) != 0);
    ComPtr<IStream> stream;
    RETURN_IF_FAILED(OpenFileStream(path, &stream));
    accessor->vt = VT_UNKNOWN;
    accessor->punkVal = stream.Detach();
    return S_OK;
}

STDMETHODIMP CKXDSUriAccessFactory::OpenStreamInFolder(HANDLE folder, BSTR name, BSTR path, IStream** stream) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, stream);
    *stream = nullptr;
    RETURN_HR_IF(E_INVALIDARG, folder == nullptr || name == nullptr || path == nullptr);
    return OpenFileStreamInFolder(folder, name, path, stream);
}

STDMETHODIMP CKXDSUriAccessFactory::OpenListedFile(HANDLE folder, BSTR name, BSTR path, const KXDSListedFile* listed,
                                                   IStream** stream) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, stream);
    *stream = nullptr;
    RETURN_HR_IF_NULL(E_INVALIDARG, listed);
    return OpenListedFileStream(folder, name, path, *listed, stream);
}

HRESULT WINAPI CreateUriAccessFactory(IUnknown* outer, REFIID iid, void** ppv) noexcept
{
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return MakeObjectFor<CKXDSUriAccessFactory>(iid, ppv);
}
