#include "HostClassTable.h"
#include "KXValues.h"
#include "KXSearchSyntax.h"
#include "KXSearchQuery.h"
#include "KXDataServices.h"
#include "KXTraceLogger.h"
#include "KXPluginRegistry.h"

// Each component's creation function (no outer object, any interface it answers).
// Add one declaration and one row per component.
HRESULT WINAPI CreateHostTraceLogger(IUnknown* outer, REFIID iid, void** ppv) noexcept;
HRESULT WINAPI CreateHostValueFactoryProvider(IUnknown* outer, REFIID iid, void** ppv) noexcept;
HRESULT WINAPI CreateSearchSyntaxNodeBuilder(IUnknown* outer, REFIID iid, void** ppv) noexcept;
HRESULT WINAPI CreateSearchConfigHolder(IUnknown* outer, REFIID iid, void** ppv) noexcept;
HRESULT WINAPI CreateMediaObjectMetaDataFactory(IUnknown* outer, REFIID iid, void** ppv) noexcept;
HRESULT WINAPI CreateMetaDataFactoryRegistry(IUnknown* outer, REFIID iid, void** ppv) noexcept;
HRESULT WINAPI CreateUriAccessFactory(IUnknown* outer, REFIID iid, void** ppv) noexcept;
HRESULT WINAPI CreateSearchSourceInfo(IUnknown* outer, REFIID iid, void** ppv) noexcept;
HRESULT WINAPI CreatePluginRegistry(IUnknown* outer, REFIID iid, void** ppv) noexcept;

const HostClassEntry* GetHostClassTable() noexcept
{
    static const HostClassEntry table[] = {
        {&CLSID_KXTraceLogger, CreateHostTraceLogger, L"KXTraceLogger", false},
        {&CLSID_KXValueFactoryProvider, CreateHostValueFactoryProvider, L"KXValueFactoryProvider", true},
        {&CLSID_KXSearchSyntaxNodeBuilder, CreateSearchSyntaxNodeBuilder, L"KXSearchSyntaxNodeBuilder", true},
        {&CLSID_KXSearchConfigHolder, CreateSearchConfigHolder, L"KXSearchConfigHolder", true},
        {&CLSID_KXCFMediaObjectMetaDataFactory, CreateMediaObjectMetaDataFactory, L"KXCFMediaObjectMetaDataFactory", true},
        {&CLSID_KXDSMetaDataFactoryRegistry, CreateMetaDataFactoryRegistry, L"KXDSMetaDataFactoryRegistry", true},
        {&CLSID_KXDSUriAccessFactory, CreateUriAccessFactory, L"KXDSUriAccessFactory", true},
        {&CLSID_KXSearchSourceInfo, CreateSearchSourceInfo, L"KXSearchSourceInfo", true},
        {&CLSID_KXPluginRegistry, CreatePluginRegistry, L"KXPluginRegistry", true},
        {nullptr, nullptr, nullptr, false},
    };
    return table;
}
