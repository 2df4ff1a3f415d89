// A BSTR copied with its counted length: embedded NULs survive, null stays null.
#pragma once
#include <windows.h>
#include <oleauto.h>

// E_OUTOFMEMORY when a non-null source cannot be copied.
HRESULT CopyBstr(BSTR source, BSTR* copy) noexcept;
