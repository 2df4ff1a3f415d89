// The opposite of a part of a tree for the plug-in, made of the comparisons it
// answers, since its trees hold only "and" and "or".
#pragma once
#include <cstddef>
#include "QueryAst.h"

// Turns the subtree at root (comparisons and "and"/"or" only) into its opposite in place: "and" and "or"
// swap and every comparison takes its opposite operator ("=" and "!=", "<" and ">=", contains and
// doesNotContain). Like every comparison of the plug-in, the opposite is false for a file that lacks the
// property, so this is the whole opposite only where every file has the value (its name). Fails, naming
// position, for an operator without an opposite.
void NegateQuery(QueryTree* tree, size_t root, size_t position);
