// The query tree that the engine's configuration holder carries.
#pragma once
#include <windows.h>
#include "KXSearchSyntax.h"

// The object kept under "idSyntaxTree", as a syntax node. A holder that
// reports success without an object gives E_POINTER: there is no tree.
HRESULT GetSyntaxTreeFromHolder(IKXSearchConfigHolder* holder, IKXSearchSyntaxNode** root) noexcept;
