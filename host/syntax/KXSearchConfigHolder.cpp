#include "KXSearchConfigHolder.h"
#include <utility>
#include "support/ComException.h"
#include "support/HResult.h"

using Microsoft::WRL::ComPtr;

namespace {

const HRESULT HrNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

std::wstring IdText(BSTR id)
{
    return std::wstring(id, ::SysStringLen(id));
}

} // namespace

STDMETHODIMP CKXSearchConfigHolder::GetObjectById(BSTR id, IUnknown** object) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    *object = nullptr;
    RETURN_HR_IF_NULL(E_INVALIDARG, id);
    return kx::GuardedCall([&]() -> HRESULT {
        const std::wstring key = IdText(id);
        kx::CriticalSectionGuard guard(m_critsec);
        const auto found = m_objects.find(key);
        RETURN_HR_IF(HrNotFound, found == m_objects.end());
        return found->second.CopyTo(object);
    });
}

STDMETHODIMP CKXSearchConfigHolder::SetObjectById(BSTR id, IUnknown* object) noexcept
{
    RETURN_HR_IF(E_INVALIDARG, id == nullptr || object == nullptr);
    return kx::GuardedCall([&]() -> HRESULT {
        std::wstring key = IdText(id);
        // After the swap this holds the replaced object, released once the lock is left.
        ComPtr<IUnknown> exchanged(object);
        {
            kx::CriticalSectionGuard guard(m_critsec);
            std::swap(m_objects[std::move(key)], exchanged);
        }
        return S_OK;
    });
}

STDMETHODIMP CKXSearchConfigHolder::RemoveObjectById(BSTR id) noexcept
{
    RETURN_HR_IF_NULL(E_INVALIDARG, id);
    return kx::GuardedCall([&]() -> HRESULT {
        const std::wstring key = IdText(id);
        ComPtr<IUnknown> removed;
        {
            kx::CriticalSectionGuard guard(m_critsec);
            const auto found = m_objects.find(key);
            RETURN_HR_IF(HrNotFound, found == m_objects.end());
            removed = std::move(found->second);
            m_objects.erase(found);
        }
        return S_OK;
    });
}

HRESULT WINAPI CreateSearchConfigHolder(IUnknown* outer, REFIID iid, void** ppv) noexcept
{
    return CKXSearchConfigHolder::CreateInstance(outer, iid, ppv);
}
