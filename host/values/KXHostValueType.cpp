#include "KXHostValueType.h"
#include "HostValueTypes.h"
#include "support/HResult.h"
#include "support/com/AtlModule.h"

namespace {

CKXHostValueType g_valueTypes[kValueTypeCount] = {
    CKXHostValueType(ValueTypeString),          CKXHostValueType(ValueTypeLong),
    CKXHostValueType(ValueTypeBoolean),         CKXHostValueType(ValueTypeInt64),
    CKXHostValueType(ValueTypeLongPair),        CKXHostValueType(ValueTypeDouble),
    CKXHostValueType(ValueTypeMultiLangString), CKXHostValueType(ValueTypeDateTime),
    CKXHostValueType(ValueTypeStringList),      CKXHostValueType(ValueTypeDimension),
    CKXHostValueType(ValueTypeBytes),
};

} // namespace

STDMETHODIMP CKXHostValueType::QueryInterface(REFIID iid, void** ppv) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, ppv);
    *ppv = nullptr;
    if (!::InlineIsEqualGUID(iid, IID_IUnknown) && !::InlineIsEqualGUID(iid, IID_IKXValueType)) return E_NOINTERFACE;
    AddRef();
    *ppv = static_cast<IKXValueType*>(this);
    return S_OK;
}

// The object lives as long as the module; a reference only keeps the module loaded.
STDMETHODIMP_(ULONG) CKXHostValueType::AddRef() noexcept
{
    g_binaryModule->Lock();
    return 2;
}

STDMETHODIMP_(ULONG) CKXHostValueType::Release() noexcept
{
    g_binaryModule->Unlock();
    return 1;
}

STDMETHODIMP CKXHostValueType::GetTypeName(BSTR* name) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, name);
    *name = ::SysAllocString(HostValueTypeName(m_code));
    RETURN_IF_NULL_ALLOC(*name);
    return S_OK;
}

STDMETHODIMP CKXHostValueType::GetTypeCode(long* code) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, code);
    *code = m_code;
    return S_OK;
}

HRESULT GetHostValueType(long code, IKXValueType** type) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, type);
    *type = nullptr;
    RETURN_HR_IF(E_INVALIDARG, HostValueTypeName(code) == nullptr);
    *type = &g_valueTypes[code];
    (*type)->AddRef();
    return S_OK;
}
