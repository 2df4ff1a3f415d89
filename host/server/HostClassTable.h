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
    // False for a component that engines host in-process only: under Wine a
    // class that is also in the registry costs every activation three registry
    // round trips (its TreatAs lookup) instead of one, and the logger is
    // activated once per trace statement.
    bool writtenToRegistry;
};

// Ends with a row whose clsid is null.
const HostClassEntry* GetHostClassTable() noexcept;
