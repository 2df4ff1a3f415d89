// KXSearchHost.dll: the reference host's components as one in-process server,
// registered from its REGISTRY script as the plug-in is.
#include <windows.h>
#include <string>
#include "HostClassTable.h"
#include "HostServerResources.h"
#include "KXTraceLogger.h"
#include "host/dataservices/ThreadBlockCache.h"
#include "support/ComException.h"
#include "support/FailureTrace.h"
#include "support/HResult.h"
#include "support/RegistryCalls.h"
#include "registry/PluginRegistry.h"
#include "support/com/AtlDllModule.h"

namespace {

void HostFailureHook(const kx::FailureInfo& failure) noexcept
{
    TraceFailure(L"KXSearchHost", failure);
}

class CKXSearchHostModule final : public CAtlDllModuleT<CKXSearchHostModule>
{
public:
    static constexpr UINT kModuleScriptId = IDR_KXSEARCHHOST;
    static const wchar_t* GetAppId() noexcept { return nullptr; }

    CKXSearchHostModule() noexcept : CAtlDllModuleT<CKXSearchHostModule>(GetHostClassTable())
    {
        kx::SetFailureHook(HostFailureHook);
    }
};

CKXSearchHostModule g_hostModule;

// The trace logger's key, which an earlier registration of the host wrote: it
// would slow every activation of the logger down.
HRESULT RemoveTraceLoggerEntry() noexcept
{
    return kx::GuardedCall([&]() -> HRESULT {
        wchar_t clsid[40] = {};
        ::StringFromGUID2(CLSID_KXTraceLogger, clsid, ARRAYSIZE(clsid));
        const LONG error = ::RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::wstring(L"CLSID\\") + clsid).c_str());
        return kx::IsMissing(error) ? S_OK : kx::FromWin32(error);
    });
}

// The plug-in registry's entries go with the registry: an entry left behind
// would name a plug-in that no engine can find through it any more. Its
// parent key goes too when nothing else is in it.
HRESULT RemovePluginRegistryEntries() noexcept
{
    return kx::GuardedCall([&]() -> HRESULT {
        const LONG error = ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kPluginRegistryPath);
        if (!kx::IsMissing(error)) RETURN_IF_FAILED(kx::FromWin32(error));
        const std::wstring path(kPluginRegistryPath);
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.substr(0, path.rfind(L'\\')).c_str());
        return S_OK;
    });
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    // Unloaded while the process goes on: no thread may keep blocks of this module.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) ReleaseThreadBlockCaches();
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    ::DisableThreadLibraryCalls(instance);
    return g_hostModule.IsInitialized() ? TRUE : FALSE;
}

STDAPI DllCanUnloadNow()
{
    return g_hostModule.DllCanUnloadNow();
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** ppv)
{
    return g_hostModule.DllGetClassObject(clsid, iid, ppv);
}

STDAPI DllRegisterServer()
{
    RETURN_IF_FAILED(RemoveTraceLoggerEntry());
    return g_hostModule.DllRegisterServer();
}

STDAPI DllUnregisterServer()
{
    RETURN_IF_FAILED(g_hostModule.DllUnregisterServer());
    RETURN_IF_FAILED(RemovePluginRegistryEntries());
    return RemoveTraceLoggerEntry();
}
