#include "KXSearchPluginFileSystemModule.h"
#include "KXSearchPluginFileSystemSource.h"

namespace {

KXObjectMapEntry g_objectMap[] = {
    {&CLSID_KXSearchPluginFileSystemSource, IDR_KXSEARCHPLUGINFILESYSTEMSOURCE,
     &CKXSearchPluginFileSystemSource::CreateInstance, &CKXSearchPluginFileSystemSource::ObjectMain, nullptr},
    {nullptr, 0, nullptr, nullptr, nullptr},
};

} // namespace

CKXSearchPluginFileSystemModule::CKXSearchPluginFileSystemModule() noexcept
    : CAtlDllModuleT<CKXSearchPluginFileSystemModule>(g_objectMap)
{
}

CKXSearchPluginFileSystemModule _AtlModule;
