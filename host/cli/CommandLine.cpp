/*
 * Turns the program's arguments into a CommandLineOptions by looking each option up in the table
 * behind OptionRows(). ParseCommandLine walks the arguments once, collecting plain words for the
 * query and running an option's handler through Apply as soon as it is met. Checks that need the
 * whole command line wait until the walk is over: CheckConflicts looks at which options were
 * given, CheckCombinations at the values they left behind. The first failure ends parsing with its
 * message in error, and options may by then be partly filled.
 */
#include "CommandLine.h"
#include <cwchar>
#include <string>
#include <vector>
#include "KXSearchPluginFileSystemSettings.h"
#include "OptionTable.h"
#include "host/query/QueryArguments.h"

namespace {

const OptionRow* FindShort(wchar_t name) noexcept
{
    for (const OptionRow& row : OptionRows()) {
        // A shortName of 0 marks a row that has only a long name; without the first test a NUL
        // character would match such a row.
        if (row.shortName != 0 && row.shortName == name) return &row;
    }
    return nullptr;
}

const OptionRow* FindLong(const std::wstring& name) noexcept
{
    for (const OptionRow& row : OptionRows()) {
        if (name == row.longName) return &row;
    }
    return nullptr;
}

// An option as the user typed it, for the messages about it.
struct GivenOption
{
    const OptionRow* row;
    std::wstring typed;
};

// Checks a value against the row's words, then hands it to the row's handler.
bool Apply(const GivenOption& given, const std::wstring& value, CommandLineOptions* options, std::wstring* error)
{
    // Ends as the index of the matching word in the null-terminated list, and stays 0 for a row
    // without one. The handler gets it beside the text, so it need not compare the words again.
    size_t word = 0;
    if (given.row->words != nullptr) {
        while (given.row->words[word] != nullptr && value != given.row->words[word]) ++word;
        if (given.row->words[word] == nullptr) {
            std::wstring list = JoinWords(given.row->words, L", ");
            // Only the last separator is replaced: "a, b, c" becomes "a, b or c", while a single
            // word has no separator and stays as it is.
            const size_t last = list.rfind(L", ");
            if (last != std::wstring::npos) list.replace(last, 2, L" or ");
            *error = L"--" + std::wstring(given.row->longName) + L" expects " + list + L", not '" + value + L"'";
            return false;
        }
    }
    return given.row->apply(OptionValue{value, word}, options, error);
}

// Two options of which one undoes the other are refused, naming both.
bool CheckConflicts(const std::vector<GivenOption>& given, std::wstring* error)
{
    // Each given option is compared with the whole list, so it is enough that one row of a pair
    // names the other, in whichever order they were typed. Rows are matched by long name, which
    // also covers options given in their short form.
    for (const GivenOption& option : given) {
        if (option.row->conflictsWith == nullptr) continue;
        for (const GivenOption& other : given) {
            if (std::wcscmp(other.row->longName, option.row->conflictsWith) != 0) continue;
            *error = option.typed + L" cannot go with " + other.typed + L" (see --help)";
            return false;
        }
    }
    return true;
}

// Options whose meaning depends on another's value.
bool CheckCombinations(const CommandLineOptions& options, bool queryWords, std::wstring* error)
{
    // queryWords says whether a plain argument was given, which is not the same as asking whether
    // the query text is empty.
    if (options.queryFile && queryWords) {
        *error = L"give the query either as QUERY or with --query-file, not both";
        return false;
    }
    if (options.countOnly && options.format != OutputFormat::Paths) {
        *error = L"--count prints a number, not results: it goes with no --format";
        return false;
    }
    if (!options.fields.empty() && options.format == OutputFormat::Paths) {
        *error = L"--fields chooses the values that --format long and --format json show: add one of them";
        return false;
    }
    return true;
}

} // namespace

long CommandLineOptions::WalkFlags() const noexcept
{
    // An exact value replaces the whole set, so none of the switches below has an effect beside
    // it.
    if (exactFlags) return static_cast<long>(*exactFlags);
    long flags = 0;
    if (recurse) flags |= FolderFlagRecurse;
    // The one inverted switch: the flag is set when links are not followed. The defaults thus give
    // FolderFlagRecurse | FolderFlagSkipDirectoryLinks.
    if (!followLinks) flags |= FolderFlagSkipDirectoryLinks;
    if (includeHidden) flags |= FolderFlagIncludeHidden;
    if (includeSystem) flags |= FolderFlagIncludeSystem;
    if (includeFolders) flags |= FolderFlagIncludeFolders;
    return flags;
}

bool ParseCommandLine(const std::vector<std::wstring>& args, CommandLineOptions* options, std::wstring* error)
{
    std::vector<std::wstring> words;
    std::vector<GivenOption> given;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        // An empty argument and a lone "-" are too short to be options and count as query words,
        // as does everything after "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != L'-') {
            words.push_back(arg);
            continue;
        }
        if (arg == L"--") {
            optionsEnded = true;
            continue;
        }
        if (arg[1] == L'-') {
            // The first '=' splits name from value, so the value may contain more of them. In
            // "--format=long" it is at 8, the name is the 6 characters from 2 on, and the value
            // starts at 9.
            const size_t equals = arg.find(L'=');
            const std::wstring name = arg.substr(2, equals == std::wstring::npos ? std::wstring::npos : equals - 2);
            const OptionRow* row = FindLong(name);
            if (row == nullptr) {
                *error = L"unknown option '--" + name + L"' (see --help)";
                return false;
            }
            std::wstring value;
            if (row->valueName != nullptr) {
                // "--name=" gives an empty value, which is not a missing one. Without '=' the next
                // argument is taken whatever it looks like, even with a leading dash, and ++i
                // keeps the loop from parsing it again.
                if (equals != std::wstring::npos) value = arg.substr(equals + 1);
                else if (i + 1 < args.size()) value = args[++i];
                else {
                    *error = L"option '--" + name + L"' needs a value";
                    return false;
                }
            } else if (equals != std::wstring::npos) {
                *error = L"option '--" + name + L"' takes no value";
                return false;
            }
            given.push_back({row, L"--" + name});
            if (!Apply(given.back(), value, options, error)) return false;
            continue;
        }
        // Short options may be bundled (-RH); one that takes a value ends the bundle.
        for (size_t k = 1; k < arg.size(); ++k) {
            const OptionRow* row = FindShort(arg[k]);
            if (row == nullptr) {
                *error = std::wstring(L"unknown option '-") + arg[k] + L"' (see --help)";
                return false;
            }
            std::wstring value;
            if (row->valueName != nullptr) {
                // The rest of the argument is the value if there is any: "-Rfsrc" applies R, then
                // f with "src". Otherwise the next argument is used up.
                if (k + 1 < arg.size()) value = arg.substr(k + 1);
                else if (i + 1 < args.size()) value = args[++i];
                else {
                    *error = std::wstring(L"option '-") + arg[k] + L"' needs a value";
                    return false;
                }
                // Ends the bundle once this option is applied; it must come after the last use of
                // arg[k].
                k = arg.size();
            }
            given.push_back({row, std::wstring(L"-") + row->shortName});
            if (!Apply(given.back(), value, options, error)) return false;
        }
    }
    // Several words form one query, each one token, so that simple queries need no quoting.
    options->query = words.empty() ? std::wstring() : JoinQueryArguments(words);
    return CheckConflicts(given, error) && CheckCombinations(*options, !words.empty(), error);
}
