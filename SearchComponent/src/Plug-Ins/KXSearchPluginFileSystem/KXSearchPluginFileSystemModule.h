// The plug-in's module object: one creatable class, its AppID and REGISTRY
// scripts, and the proxy/stub of the settings interface in the same file.
#pragma once
#include <windows.h>
#include "resource.h"
#include "support/com/AtlDllModule.h"

class CKXSearchPluginFileSystemModule final : public CAtlDllModuleT<CKXSearchPluginFileSystemModule>
{
public:
    static constexpr UINT kAppIdResourceId = IDR_KXSEARCHPLUGINFILESYSTEM;
    static const wchar_t* GetAppId() noexcept { return L"{166043AE-2721-4C6D-8511-4EA241ECCC22}"; }

    CKXSearchPluginFileSystemModule() noexcept;
};

extern CKXSearchPluginFileSystemModule _AtlModule;
