// The module's install hooks, run by DllInstall. Nodes are static objects
// pushed at the head and never removed, so they run in reverse push order.
#pragma once
#include <windows.h>

struct DllInstallHook
{
    HRESULT (*callback)(BOOL install) noexcept;
    DllInstallHook* next;
};

// Not thread-safe by itself: each node is pushed inside a one-time initialisation.
void PushDllInstallHook(DllInstallHook* hook) noexcept;

// Installing stops at the first failing hook; uninstalling runs them all.
// The result is that of the last hook called (S_OK when there is none).
HRESULT RunDllInstallHooks(BOOL install) noexcept;
