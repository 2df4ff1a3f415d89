// Copies a query tree with the engine's search properties replaced by the
// data services' metadata keys.
#pragma once
#include <windows.h>
#include "KXSearchSyntax.h"

struct SearchPropertyMapping
{
    const wchar_t* searchProperty;
    const wchar_t* metadataKey; // null: the "or" over every one of kDefaultFieldKeys
};

// Tested in this order; the "or" tries the default fields in their order.
inline constexpr SearchPropertyMapping kSearchPropertyMappings[] = {
    {kSearchPropertyDefaultFields, nullptr},
    {kSearchPropertyTitle, kMetaDataTitle},
    {kSearchPropertyCreator, kMetaDataCreator},
};

HRESULT MapSearchProperties(IKXSearchSyntaxNode* root, IKXSearchSyntaxNode** newRoot) noexcept;
HRESULT ExpandSearchProperty(IClassFactory* builderFactory, IKXSearchSyntaxNode* node,
                             IKXSearchSyntaxNode** replacement) noexcept;
