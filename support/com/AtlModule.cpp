#include "AtlModule.h"

CAtlModule* g_binaryModule = nullptr;

CAtlModule::CAtlModule() noexcept
{
    g_binaryModule = this;
}

CAtlModule::~CAtlModule()
{
    if (g_binaryModule == this) g_binaryModule = nullptr;
}

HRESULT CAtlModule::GetGITPtr(IGlobalInterfaceTable** ppGIT) noexcept
{
    if (ppGIT == nullptr) return E_POINTER;
    return ::CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER, IID_IGlobalInterfaceTable,
                              reinterpret_cast<void**>(ppGIT));
}

HRESULT CAtlModule::AddCommonRGSReplacements(IRegistrarBase*) noexcept
{
    return S_OK;
}
