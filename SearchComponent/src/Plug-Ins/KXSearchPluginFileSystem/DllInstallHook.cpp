#include "DllInstallHook.h"

namespace {
DllInstallHook* g_installHooks = nullptr;
}

void PushDllInstallHook(DllInstallHook* hook) noexcept
{
    hook->next = g_installHooks;
    g_installHooks = hook;
}

HRESULT RunDllInstallHooks(BOOL install) noexcept
{
    HRESULT hr = S_OK;
    for (DllInstallHook* hook = g_installHooks; hook != nullptr; hook = hook->next) {
        hr = hook->callback(install);
        if (install && FAILED(hr)) break;
    }
    return hr;
}
