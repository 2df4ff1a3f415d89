// The order an "and" tests its sides in. The plug-in stops at the first false
// side of an "and", left first; reading a file's text costs far more than its
// name, size, date or tags, so a side that reads the content goes last and
// runs only for the files that the cheap sides let through. An "or" keeps its
// order: the first true side stops it, and which is cheaper to fail first is
// not known.
#pragma once
#include "QueryAst.h"

// Swaps the sides of every "and" (in any letter case) whose left side
// compares the full text and whose right side does not.
void TestContentLast(QueryTree* tree);
