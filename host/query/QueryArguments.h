// A query given as several command-line arguments, as the shell left them:
// kxsearch title = "Silent Night" arrives as three arguments, the quotes gone.
#pragma once
#include <vector>
#include "text/CodeUnit.h"

// The query text of arguments. One argument is the query as it stands. Of several, each is one token:
// one that holds white space or a quote becomes a quoted text (its quotes and backslashes escaped), the
// others stand as they are, and all are joined with spaces.
KXString JoinQueryArguments(const std::vector<KXString>& arguments);
