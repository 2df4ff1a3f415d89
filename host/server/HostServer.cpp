// KXSearchHost.dll: the reference host's components as one in-process server.
#include <windows.h>
#include <string>
#include <wrl/client.h>
#include "HostClassTable.h"
#include "support/HResult.h"
#include "support/ModulePath.h"
#include "support/UniqueResource.h"
#include "support/ComException.h"

using Microsoft::WRL::ComPtr;

namespace {

CAtlModule g_hostModule;
HMODULE g_moduleHandle = nullptr;

std::wstring ClsidKeyPath(const CLSID& clsid)
{
    wchar_t text[40] = {};
    ::StringFromGUID2(clsid, text, ARRAYSIZE(text));
    return std::wstring(L"CLSID\\") + text;
}

HRESULT SetStringValue(HKEY key, const wchar_t* name, const std::wstring& value) noexcept
{
    const LONG error = ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    return HRESULT_FROM_WIN32(error);
}

HRESULT RegisterEntry(const HostClassEntry& entry, const std::wstring& modulePath) noexcept
{
    return kx::GuardedCall([&]() -> HRESULT {
        const std::wstring keyPath = ClsidKeyPath(*entry.clsid);
        kx::UniqueHKey classKey;
        RETURN_IF_FAILED(HRESULT_FROM_WIN32(::RegCreateKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, nullptr, 0,
                                                              KEY_WRITE, nullptr, classKey.Receive(), nullptr)));
        RETURN_IF_FAILED(SetStringValue(classKey.Get(), nullptr, entry.name));
        kx::UniqueHKey serverKey;
        RETURN_IF_FAILED(HRESULT_FROM_WIN32(::RegCreateKeyExW(classKey.Get(), L"InprocServer32", 0, nullptr, 0,
                                                              KEY_WRITE, nullptr, serverKey.Receive(), nullptr)));
        RETURN_IF_FAILED(SetStringValue(serverKey.Get(), nullptr, modulePath));
        return SetStringValue(serverKey.Get(), L"ThreadingModel", L"Both");
    });
}

HRESULT UnregisterEntry(const HostClassEntry& entry) noexcept
{
    return kx::GuardedCall([&]() -> HRESULT {
        const LONG error = ::RegDeleteTreeW(HKEY_CLASSES_ROOT, ClsidKeyPath(*entry.clsid).c_str());
        return error == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(error);
    });
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_moduleHandle = instance;
        ::DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

STDAPI DllCanUnloadNow()
{
    return g_hostModule.GetLockCount() == 0 ? S_OK : S_FALSE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** ppv)
{
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    for (const HostClassEntry* entry = GetHostClassTable(); entry->clsid != nullptr; ++entry) {
        if (!::IsEqualCLSID(*entry->clsid, clsid)) continue;
        CComObject<CComClassFactory>* factory = nullptr;
        RETURN_IF_FAILED(CComObject<CComClassFactory>::CreateInstance(&factory));
        factory->SetCreator(entry->create);
        ComPtr<IClassFactory> holder(factory);
        return holder->QueryInterface(iid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllRegisterServer()
{
    std::wstring path;
    RETURN_IF_FAILED(kx::GuardedCall([&] { return kx::GetModulePath(g_moduleHandle, path); }));
    for (const HostClassEntry* entry = GetHostClassTable(); entry->clsid != nullptr; ++entry) {
        if (!entry->writtenToRegistry) {
            // An entry from an earlier registration would slow every activation down.
            RETURN_IF_FAILED(UnregisterEntry(*entry));
            continue;
        }
        RETURN_IF_FAILED(RegisterEntry(*entry, path));
    }
    return S_OK;
}

STDAPI DllUnregisterServer()
{
    for (const HostClassEntry* entry = GetHostClassTable(); entry->clsid != nullptr; ++entry) {
        RETURN_IF_FAILED(UnregisterEntry(*entry));
    }
    return S_OK;
}
