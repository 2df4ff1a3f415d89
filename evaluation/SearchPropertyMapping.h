// Copies a query tree with the engine's search properties replaced by the
// data services' metadata keys.
#pragma once
#include <windows.h>
#include "KXSearchSyntax.h"

HRESULT MapSearchProperties(IKXSearchSyntaxNode* root, IKXSearchSyntaxNode** newRoot) noexcept;
HRESULT ExpandSearchProperty(IClassFactory* builderFactory, IKXSearchSyntaxNode* node,
                             IKXSearchSyntaxNode** replacement) noexcept;
