#include "AtlModule.h"

CAtlModule* _pAtlModule = nullptr;

CAtlModule::CAtlModule() noexcept
{
    _pAtlModule = this;
}

CAtlModule::~CAtlModule()
{
    if (_pAtlModule == this) _pAtlModule = nullptr;
}

HRESULT CAtlModule::GetGITPtr(IGlobalInterfaceTable** ppGIT) noexcept
{
    if (ppGIT == nullptr) return E_POINTER;
    return ::CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IGlobalInterfaceTable, reinterpret_cast<void**>(ppGIT));
}

HRESULT CAtlModule::AddCommonRGSReplacements(IRegistrarBase*) noexcept
{
    return S_OK;
}
