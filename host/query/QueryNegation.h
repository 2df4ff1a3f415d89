// "not": the opposite of a part of the query, made of the comparisons the
// plug-in answers, since its trees hold only "and" and "or".
#pragma once
#include <cstddef>
#include "QueryAst.h"

// Turns the subtree at root into its opposite in place: "and" and "or" swap and every comparison takes its
// opposite operator ("=" and "!=", "<" and ">=", contains and doesNotContain). Like every comparison, the
// opposite is false for a file that lacks the property, so "not genre = rock" finds the files whose genre is
// another. Fails (naming position, where "not" stands) for a search term, a search of the default fields or
// a presence test: their opposite would have to find files that lack a value, which no comparison asks for.
void NegateQuery(QueryTree* tree, size_t root, size_t position);
