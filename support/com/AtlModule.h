// The module object: one per binary, counting the locks that keep it loaded.
#pragma once
#include <windows.h>
#include <objbase.h>

struct IRegistrarBase;

class CAtlModule
{
public:
    CAtlModule() noexcept;
    CAtlModule(const CAtlModule&) = delete;
    CAtlModule& operator=(const CAtlModule&) = delete;
    virtual ~CAtlModule();

    virtual LONG Lock() noexcept { return ::InterlockedIncrement(&m_nLockCnt); }
    virtual LONG Unlock() noexcept { return ::InterlockedDecrement(&m_nLockCnt); }
    virtual LONG GetLockCount() noexcept { return m_nLockCnt; }
    // Kept for the vtable's layout: this system never asks for the global interface table.
    virtual HRESULT GetGITPtr(IGlobalInterfaceTable** ppGIT) noexcept;
    virtual HRESULT AddCommonRGSReplacements(IRegistrarBase* registrar) noexcept;

private:
    volatile LONG m_nLockCnt = 0;
};

// The binary's module; set by the module's constructor.
extern CAtlModule* g_binaryModule;

// Holds a module lock for one scope (the deletion of an object).
class [[nodiscard]] ModuleLockHelper
{
public:
    ModuleLockHelper() noexcept { g_binaryModule->Lock(); }
    ~ModuleLockHelper() { g_binaryModule->Unlock(); }
    ModuleLockHelper(const ModuleLockHelper&) = delete;
    ModuleLockHelper& operator=(const ModuleLockHelper&) = delete;
};
