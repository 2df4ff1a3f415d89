#include "KXSearchPluginFileSystemModule.h"
#include "KXSearchPluginFileSystemSource.h"
#include "support/FailureTrace.h"
#include "TraceMessages.h"

namespace {

// {F8A0807C-49AE-4220-BCEF-0521DFCBD734}
constexpr GUID kTypeLibraryId = {0xf8a0807c, 0x49ae, 0x4220, {0xbc, 0xef, 0x05, 0x21, 0xdf, 0xcb, 0xd7, 0x34}};

KXObjectMapEntry g_objectMap[] = {
    {&CLSID_KXSearchPluginFileSystemSource, IDR_KXSEARCHPLUGINFILESYSTEMSOURCE,
     &CKXSearchPluginFileSystemSource::CreateInstance, &CKXSearchPluginFileSystemSource::ObjectMain, nullptr},
    {nullptr, 0, nullptr, nullptr, nullptr},
};

void PluginFailureHook(const kx::FailureInfo& failure) noexcept
{
    TraceFailure(kTraceModuleName, failure);
}

} // namespace

CKXSearchPluginFileSystemModule::CKXSearchPluginFileSystemModule() noexcept
    : CAtlDllModuleT<CKXSearchPluginFileSystemModule>(g_objectMap), m_libid(kTypeLibraryId),
      m_errorDescriptions(&g_defaultComErrorDescriptions)
{
    kx::SetFailureHook(PluginFailureHook);
}

CKXSearchPluginFileSystemModule g_pluginModule;
