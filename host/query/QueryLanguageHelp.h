// What a person needs to write queries, as plain text: kxsearch --help prints
// it as its query-language section, and the man page's QUERY LANGUAGE section
// is made from it. Lines of at most 100 characters, ASCII only, and none starts
// with white space and a "-", which the man page's generator takes for an option.
#pragma once

const char* QueryLanguageHelpText() noexcept;
