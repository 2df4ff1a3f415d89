#include "ClassObjectRegistration.h"
#include <wrl/client.h>
#include "ClassFactory.h"
#include "../ComException.h"
#include "../HResult.h"

using Microsoft::WRL::ComPtr;

HRESULT ClassObjectRegistration::RegisterClassObject(const CLSID& clsid, KXCreatorFunction create) noexcept
{
    ComPtr<CComClassFactory> factory;
    RETURN_IF_FAILED(MakeObject(factory));
    factory->SetCreator(create);
    return RegisterClassObject(clsid, factory.Get());
}

HRESULT ClassObjectRegistration::RegisterClassObject(const CLSID& clsid, IClassFactory* factory) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, factory);
    DWORD cookie = 0;
    RETURN_IF_FAILED(::CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie));
    const HRESULT kept = kx::GuardedCall([&] {
        m_cookies.push_back(cookie);
        return S_OK;
    });
    if (FAILED(kept)) ::CoRevokeClassObject(cookie);
    return kept;
}

void ClassObjectRegistration::Revoke() noexcept
{
    for (DWORD cookie : m_cookies) ::CoRevokeClassObject(cookie);
    m_cookies.clear();
}
