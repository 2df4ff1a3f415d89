// The plug-in's module object: one creatable class, its AppID and REGISTRY
// scripts, and the proxy/stub of the settings interface in the same file.
#pragma once
#include <windows.h>
#include "resource.h"
#include "ComErrorDescription.h"
#include "support/com/AtlDllModule.h"

class CKXSearchPluginFileSystemModule final : public CAtlDllModuleT<CKXSearchPluginFileSystemModule>
{
public:
    static constexpr UINT kModuleScriptId = IDR_KXSEARCHPLUGINFILESYSTEM;
    static const wchar_t* GetAppId() noexcept { return L"{166043AE-2721-4C6D-8511-4EA241ECCC22}"; }

    CKXSearchPluginFileSystemModule() noexcept;

private:
    // Stored because the module's identity names it; nothing reads it, and no
    // type library is built, loaded or registered. Kept for the module's layout.
    GUID m_libid;
    // Holding it keeps the module's error descriptions, built when it loads, in the DLL.
    const IComErrorDescription* m_errorDescriptions;
};

extern CKXSearchPluginFileSystemModule g_pluginModule;
