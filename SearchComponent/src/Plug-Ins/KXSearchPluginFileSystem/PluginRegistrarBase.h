// The first base of a plug-in class: besides the object root and the class
// creation it enters the class in the search component's plug-in registry
// through the module's install hook (DllInstall).
#pragma once
#include <windows.h>
#include "KXPluginRegistry.h"
#include "DllInstallHook.h"
#include "PluginRegistryUpdate.h"
#include "support/com/ComObject.h"

template <class T, const CLSID* pclsid, class ThreadModel>
class CPluginRegistrarBase : public CComObjectRootEx<ThreadModel>, public CComCoClass<T, pclsid>
{
public:
    virtual ~CPluginRegistrarBase() = default;

    // The module's object-main hook: the install hook is pushed once per
    // process, however many threads start the module at once.
    static void ObjectMain(bool starting) noexcept
    {
        if (!starting) return;
        static const bool pushed = (PushDllInstallHook(&s_installHook), true);
        (void)pushed;
    }

    static HRESULT UpdatePluginRegistry(BOOL install) noexcept
    {
        return UpdatePluginRegistryEntries(*pclsid, GetPluginCategories(),
                                           {Capabilities(), Requirements(), Properties()}, install);
    }

    // Ended by GUID_NULL.
    static const GUID* GetPluginCategories() noexcept
    {
        static const GUID categories[] = {CATID_KXSearchPlugin, GUID_NULL};
        return categories;
    }

    // Offered with the entry; this plug-in puts nothing into them.
    static const PluginAttributeList& Capabilities() noexcept
    {
        static const PluginAttributeList list;
        return list;
    }
    static const PluginAttributeList& Requirements() noexcept
    {
        static const PluginAttributeList list;
        return list;
    }
    static const PluginAttributeList& Properties() noexcept
    {
        static const PluginAttributeList list;
        return list;
    }

private:
    static inline DllInstallHook s_installHook{&CPluginRegistrarBase::UpdatePluginRegistry, nullptr};
};
