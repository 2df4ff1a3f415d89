// Query trees in a compact, readable form for comparisons in tests:
// (AND (contains KXSEARCH.Property.Title "night") (= KXDS.MetaData.Year "1999")).
#pragma once
#include <string>
#include "host/query/QueryAst.h"

#ifdef _WIN32
#define KX_TEXT(text) L##text
#else
#define KX_TEXT(text) u##text
#endif

// Code units outside ASCII are written as \uXXXX.
std::string ToAscii(const KXString& text);
std::string FormatQueryTree(const QueryTree& tree);
