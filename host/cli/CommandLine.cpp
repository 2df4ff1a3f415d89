#include "CommandLine.h"
#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>
#include "KXSearchPluginFileSystemSettings.h"
#include "OptionTable.h"
#include "SearchFolders.h"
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

// Whether a value attached to a short option (-eflac) reads as that option's value rather than the rest of
// a word: -electronic and -rock are likelier negated query terms than -e lectronic and -r ock.
bool AttachedValueFits(const OptionRow& row, const std::wstring& value) noexcept
{
    if (row.words != nullptr) {
        for (size_t word = 0; row.words[word] != nullptr; ++word) {
            if (value == row.words[word]) return true;
        }
        return false;
    }
    const std::wstring name = row.valueName;
    // An extension is short, or holds what a word would not (mp3, tar.gz).
    if (name == L"EXT") return value.size() <= 4 || value.find_first_of(L"0123456789.,") != std::wstring::npos;
    if (name == L"GLOB") return value.find_first_of(L"*?[.") != std::wstring::npos;
    // A query never stands attached: -r'title contains x' is typed spaced.
    if (name == L"QUERY") return false;
    return true;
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
    if (options.header && options.format != OutputFormat::Long) {
        *error = L"--header names the columns of --format long: add it";
        return false;
    }
    if (options.fullPath && options.globs.empty()) {
        *error = L"-p matches the glob of -g against the whole path: add one (kxsearch -p -g '*/Rock/*'); a "
                 L"query searches the path with path contains TEXT";
        return false;
    }
    if (options.type == EntryType::Folder && options.exactFlags) {
        *error = L"-t d reports folders, which --flags sets itself: add 0x2 to --flags instead";
        return false;
    }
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
    if (exactFlags) return static_cast<long>(*exactFlags);
    long flags = 0;
    if (recurse) flags |= FolderFlagRecurse;
    if (type == EntryType::Folder) flags |= FolderFlagIncludeFolders;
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
        if (optionsEnded || arg.size() < 2 || arg[0] != L'-') {
            words.push_back(arg);
            continue;
        }
        if (arg == L"--") {
            optionsEnded = true;
            continue;
        }
        if (arg[1] == L'-') {
            const size_t equals = arg.find(L'=');
            const std::wstring name = arg.substr(2, equals == std::wstring::npos ? std::wstring::npos : equals - 2);
            const OptionRow* row = FindLong(name);
            if (row == nullptr) {
                const ForeignOption* foreign = FindForeignOption(L"--" + name);
                *error = foreign != nullptr ? L"--" + name + L" is not taken: " + foreign->instead
                                            : L"unknown option '--" + name + L"' (see --help)";
                return false;
            }
            std::wstring value;
            if (row->valueName != nullptr) {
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
            const ForeignOption* foreign = FindForeignOption(std::wstring(L"-") + arg[k]);
            if (row == nullptr && foreign != nullptr && arg.size() == 2) {
                *error = arg + L" is not taken: " + foreign->instead;
                return false;
            }
            // -genre=rock and -artist:quinn read as -g enre=rock and -a -r tist:quinn: likelier a negated query term.
            const bool querySyntax = arg.find_first_of(L"=:<>!\" ") != std::wstring::npos;
            if (row != nullptr && row->valueName != nullptr && k + 1 < arg.size() && querySyntax) row = nullptr;
            if (row != nullptr && row->valueName != nullptr && k + 1 < arg.size() &&
                !AttachedValueFits(*row, arg.substr(k + 1))) {
                *error = L"'" + arg + L"' reads as -" + arg[k] + L" " + arg.substr(k + 1) +
                         L": a query that starts with - goes after --: kxsearch -- " + arg +
                         L"; for the option, write it spaced: -" + arg[k] + L" " + arg.substr(k + 1);
                return false;
            }
            if (row == nullptr) {
                // -genre=rock or -live is likelier a negated query term than a typo of an option.
                *error = std::wstring(L"unknown option '-") + arg[k] + L"' in '" + arg +
                         L"' (see --help; a query that starts with - goes after --: kxsearch -- " + arg + L")";
                return false;
            }
            std::wstring value;
            if (row->valueName != nullptr) {
                if (k + 1 < arg.size()) value = arg.substr(k + 1);
                else if (i + 1 < args.size()) value = args[++i];
                else {
                    *error = std::wstring(L"option '-") + arg[k] + L"' needs a value";
                    return false;
                }
                k = arg.size();
            }
            given.push_back({row, std::wstring(L"-") + row->shortName});
            if (!Apply(given.back(), value, options, error)) return false;
        }
    }
    // Several words form one query, each one token, so that simple queries need no quoting.
    options->query = words.empty() ? std::wstring() : JoinQueryArguments(words);
    options->queryWords = words;
    // Words written as folders may be folders after the query (-Q FILE ~/Music); the search tells.
    const bool queryWords =
        std::any_of(words.begin(), words.end(), [](const std::wstring& word) { return !IsWrittenAsFolder(word); });
    return CheckConflicts(given, error) && CheckCombinations(*options, queryWords, error);
}
