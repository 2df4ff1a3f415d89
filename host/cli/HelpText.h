// The texts made from the option table: --help, its option lines (which
// host/cli/README.md repeats) and the dump packaging/cli-docs reads.
#pragma once
#include <string>

// What is searched without -f: the folder KXSEARCH_DEFAULT_FOLDER names (the
// clone's launcher names the sample library), "the current folder" when that
// is the current one (the installed launcher) or when it names none.
std::wstring DefaultFolderText();

// One option per visible row, names in one column and the help wrapped
// beside them; defaultFolder replaces "{default folder}".
std::wstring OptionLines(const std::wstring& defaultFolder);

// kxsearch --help.
const wchar_t* UsageText() noexcept;

// kxsearch --describe-options: one line per visible option, fields separated
// by tabs: "option", -short (or empty), --long, value name (or empty), what
// completes the value (none, folder, file, properties, words, query), the
// words it takes separated by spaces, the help. Then one line "properties"
// with the property aliases a query or --fields may name, separated by spaces.
std::wstring OptionTableDump();
