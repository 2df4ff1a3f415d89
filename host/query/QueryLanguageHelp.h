// What a person needs to write queries, as plain text: kxsearch --help prints
// it as its query-language section, and the man page's QUERY LANGUAGE section
// is made from it. Lines of at most 100 characters, ASCII only; for the man
// page (packaging/cli-docs) an indented "TERM  text" line, two spaces or more
// apart, starts a tagged paragraph that more deeply indented lines continue.
#pragma once
#include <string>

// The comparison operators come from the operator table (SearchOperatorTable.h).
const std::string& QueryLanguageHelpText();
