// The host's creatable components: one row each, serving the host DLL's
// DllGetClassObject and the in-process registration of an engine process.
#pragma once
#include <windows.h>
#include "support/com/ClassFactory.h"

struct HostClassEntry
{
    const CLSID* clsid;
    KXCreatorFunction create;
    const wchar_t* name;
};

// Ends with a row whose clsid is null.
const HostClassEntry* GetHostClassTable() noexcept;
