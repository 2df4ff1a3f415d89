// BSTR copies for code that reports a failed allocation by exception
// (kx::ComException with E_OUTOFMEMORY), caught at the interface boundary.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include "ComException.h"
#include "UniqueResource.h"

namespace kx {

// length units of text (text null: an uninitialised string of that length).
inline UniqueBstr AllocateBstrOrThrow(const wchar_t* text, size_t length)
{
    UniqueBstr copy(::SysAllocStringLen(text, static_cast<UINT>(length)));
    if (!copy) ThrowHResult(E_OUTOFMEMORY);
    return copy;
}

// text up to its first NUL; a null text stays null.
inline UniqueBstr CopyToBstrOrThrow(const wchar_t* text)
{
    if (text == nullptr) return UniqueBstr();
    UniqueBstr copy(::SysAllocString(text));
    if (!copy) ThrowHResult(E_OUTOFMEMORY);
    return copy;
}

} // namespace kx
