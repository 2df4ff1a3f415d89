// The full path of a module file, however long it is.
#pragma once
#include <windows.h>
#include <string>
#include "HResult.h"

namespace kx {

// Throws std::bad_alloc.
inline HRESULT GetModulePath(HMODULE module, std::wstring& path)
{
    for (DWORD capacity = MAX_PATH; capacity <= 32768; capacity *= 2) {
        path.assign(capacity, L'\0');
        const DWORD length = ::GetModuleFileNameW(module, &path[0], capacity);
        RETURN_LAST_ERROR_IF(length == 0);
        if (length < capacity) {
            path.resize(length);
            return S_OK;
        }
    }
    return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
}

} // namespace kx
