#include "BstrCopy.h"
#include "support/HResult.h"

HRESULT CopyBstr(BSTR source, BSTR* copy) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, copy);
    *copy = nullptr;
    if (source == nullptr) return S_OK;
    *copy = ::SysAllocStringLen(source, ::SysStringLen(source));
    RETURN_IF_NULL_ALLOC(*copy);
    return S_OK;
}
