// The query language: comparisons joined by "and" (binding tighter) and "or",
// with parentheses. The grammar is described in host/README.md.
#pragma once
#include <cstddef>
#include "QueryAst.h"
#include "text/CodeUnit.h"

// Deeper nesting of parentheses is refused, so that parsing never runs out of stack.
constexpr size_t MaxQueryNesting = 256;

// The tree of text; false with error set when text is not a query.
// Throws std::bad_alloc when memory runs out.
bool ParseQuery(const KXString& text, QueryTree* tree, QueryError* error);
