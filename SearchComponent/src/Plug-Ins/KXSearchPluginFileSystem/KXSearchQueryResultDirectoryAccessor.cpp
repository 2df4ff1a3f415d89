#include "KXSearchQueryResultDirectoryAccessor.h"
#include "support/HResult.h"
#include "support/UniqueResource.h"

using Microsoft::WRL::ComPtr;

CKXSearchQueryResultDirectoryAccessor::~CKXSearchQueryResultDirectoryAccessor() = default;

HRESULT CKXSearchQueryResultDirectoryAccessor::Initialize(IKXDSUriAccessFactory* uriAccessFactory,
                                                          const wchar_t* path) noexcept
{
    m_uriAccessFactory = uriAccessFactory;
    m_path.Reset(::SysAllocString(path));
    RETURN_IF_NULL_ALLOC(m_path.Get());
    return S_OK;
}

STDMETHODIMP CKXSearchQueryResultDirectoryAccessor::GetAccessor(BSTR kind, VARIANT* accessor) noexcept
{
    kx::UniqueVariant answer;
    // The factory is asked even when there is nowhere to put its answer.
    RETURN_IF_FAILED(m_uriAccessFactory->GetAccessor(m_path.Get(), kind, &answer));
    RETURN_HR_IF_NULL(E_POINTER, accessor);
    RETURN_IF_FAILED(::VariantClear(accessor));
    *accessor = answer;
    answer.vt = VT_EMPTY; // moved: the caller owns it now
    return S_OK;
}

HRESULT CreateDirectoryAccessor(IKXDSUriAccessFactory* uriAccessFactory, const wchar_t* path,
                                IKXSearchQueryResultDirectoryAccessor** accessor) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, accessor);
    *accessor = nullptr;
    RETURN_HR_IF(E_POINTER, uriAccessFactory == nullptr || path == nullptr);
    ComPtr<CKXSearchQueryResultDirectoryAccessor> object;
    RETURN_IF_FAILED(MakeObject(object));
    RETURN_IF_FAILED(object->Initialize(uriAccessFactory, path));
    *accessor = object.Detach();
    return S_OK;
}
