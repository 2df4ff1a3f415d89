#include "OptionTable.h"
#include <windows.h>
#include <cerrno>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <vector>
#include "OptionConditions.h"
#include "host/query/QueryLiterals.h"

namespace {

using Options = CommandLineOptions;
using Error = std::wstring;

// Each searched file's text is copied a few times while it is compared: a
// 32-bit process keeps room for that.
constexpr int64_t kMostContentCap = int64_t{64} << 20;

// In the order of OutputFormat and of TraceLevel, which the handlers index.
const wchar_t* const kFormatWords[] = {L"paths", L"long", L"json", nullptr};
const wchar_t* const kTraceWords[] = {L"trace", L"warning", L"error", nullptr};
const wchar_t* const kTypeWords[] = {L"f", L"d", nullptr};
// In the order of ColorMode.
const wchar_t* const kColorWords[] = {L"auto", L"always", L"never", nullptr};

int64_t NowTicks()
{
    FILETIME now = {};
    ::GetSystemTimeAsFileTime(&now);
    return static_cast<int64_t>((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

// -e, -g and -E: one value each time, none empty.
bool AddPattern(const OptionValue& value, const wchar_t* option, std::vector<std::wstring>* list, Error* error)
{
    if (value.text.empty()) {
        *error = std::wstring(option) + L" expects a text, not ''";
        return false;
    }
    list->push_back(value.text);
    return true;
}

// Decimal, or hexadecimal after 0x; every other character must be a digit
// (0x0x5 is no number), and the value must fit 32 bits.
bool ParseNumber(const std::wstring& text, unsigned long* number)
{
    const bool hex = text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
    const std::wstring digits = text.substr(hex ? 2 : 0);
    if (digits.empty()) return false;
    for (const wchar_t c : digits) {
        if (hex ? !std::iswxdigit(c) : !std::iswdigit(c)) return false;
    }
    wchar_t* end = nullptr;
    errno = 0;
    const unsigned long long value = std::wcstoull(digits.c_str(), &end, hex ? 16 : 10);
    if (errno != 0 || *end != L'\0' || value > 0xFFFFFFFFull) return false;
    *number = static_cast<unsigned long>(value);
    return true;
}

// A comma-separated list, white space around the commas dropped; an empty item is refused.
bool SplitList(const std::wstring& text, std::vector<std::wstring>* items)
{
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(L',', start);
        std::wstring item = text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
        const size_t first = item.find_first_not_of(L" \t");
        if (first == std::wstring::npos) return false;
        item = item.substr(first, item.find_last_not_of(L" \t") - first + 1);
        items->push_back(item);
        if (comma == std::wstring::npos) return true;
        start = comma + 1;
    }
}

const OptionRow kOptions[] = {
    {L'f', L"folder", L"DIR", ValueCompletion::Folder, nullptr,
     L"search DIR (repeatable; so is a folder written after the query with a / or as ., .. or ~: kxsearch "
     L"night ./Music); without it, {default folder}",
     nullptr,
     [](const OptionValue& value, Options* options, Error* error) {
         // An unset shell variable must not widen the search to everything.
         if (value.text.empty()) {
             *error = L"empty folder name (-f '')";
             return false;
         }
         options->folders.push_back(value.text);
         return true;
     }},
    {L'R', L"no-recurse", nullptr, ValueCompletion::None, nullptr, L"do not descend into sub-folders", L"flags",
     [](const OptionValue&, Options* options, Error*) {
         options->recurse = false;
         return true;
     }},
    {L'L', L"follow", nullptr, ValueCompletion::None, nullptr, L"descend into links to folders too", L"flags",
     [](const OptionValue&, Options* options, Error*) {
         options->followLinks = true;
         return true;
     }},
    {L'H', L"hidden", nullptr, ValueCompletion::None, nullptr, L"include hidden entries", L"flags",
     [](const OptionValue&, Options* options, Error*) {
         options->includeHidden = true;
         return true;
     }},
    {L'S', L"system", nullptr, ValueCompletion::None, nullptr, L"include system entries", L"flags",
     [](const OptionValue&, Options* options, Error*) {
         options->includeSystem = true;
         return true;
     }},
    {L'd', L"folders", nullptr, ValueCompletion::None, nullptr, L"report folders too", L"flags",
     [](const OptionValue&, Options* options, Error*) {
         options->includeFolders = true;
         return true;
     }},
    {0, L"flags", L"N", ValueCompletion::None, nullptr,
     L"the exact walk flags (decimal or 0x...) of every folder; instead of -R, -L, -H, -S and -d, and with none "
     L"of them",
     nullptr,
     [](const OptionValue& value, Options* options, Error* error) {
         unsigned long flags = 0;
         if (!ParseNumber(value.text, &flags)) {
             *error = L"--flags expects a decimal or 0x number, not '" + value.text + L"'";
             return false;
         }
         options->exactFlags = flags;
         return true;
     }},
    {L'e', L"extension", L"EXT", ValueCompletion::None, nullptr,
     L"only names that end in .EXT, in any letter case (repeatable: -e flac -e mp3)", nullptr,
     [](const OptionValue& value, Options* options, Error* error) {
         const std::wstring extension =
             !value.text.empty() && value.text[0] == L'.' ? value.text.substr(1) : value.text;
         return AddPattern(OptionValue{extension, 0}, L"-e", &options->extensions, error);
     }},
    {L'g', L"glob", L"GLOB", ValueCompletion::None, nullptr,
     L"only names that match GLOB (* any text, ? one character, [a-z] one of a set; any letter case; "
     L"repeatable); with -p the whole path",
     nullptr,
     [](const OptionValue& value, Options* options, Error* error) {
         return AddPattern(value, L"-g", &options->globs, error);
     }},
    {L'p', L"full-path", nullptr, ValueCompletion::None, nullptr, L"-g matches the whole path, not only the name",
     nullptr,
     [](const OptionValue&, Options* options, Error*) {
         options->fullPath = true;
         return true;
     }},
    {L'E', L"exclude", L"GLOB", ValueCompletion::None, nullptr,
     L"leave out what lies in a folder whose name matches GLOB, and names that match it (repeatable: "
     L"-E node_modules -E .cache); the folder is still walked",
     nullptr,
     [](const OptionValue& value, Options* options, Error* error) {
         return AddPattern(value, L"-E", &options->excludes, error);
     }},
    {L't', L"type", L"TYPE", ValueCompletion::Words, kTypeWords, L"only files (f) or only folders (d)", nullptr,
     [](const OptionValue& value, Options* options, Error*) {
         options->type = value.word == 0 ? EntryType::File : EntryType::Folder;
         return true;
     }},
    {0, L"size", L"SIZE", ValueCompletion::None, nullptr,
     L"only files of at least (+10M), at most (-10M) or exactly (10M) that size; k, M, G, T in 1000s, Ki, Mi, "
     L"Gi, Ti in 1024s",
     nullptr,
     [](const OptionValue& value, Options* options, Error* error) {
         std::wstring condition;
         if (!SizeCondition(value.text, &condition, error)) return false;
         options->conditions.push_back(condition);
         return true;
     }},
    {0, L"changed-within", L"SPAN", ValueCompletion::None, nullptr,
     L"only what was modified within SPAN before now (2weeks, 3d, 10h, 30min, 1y) or since a date (2024-06-01)",
     nullptr,
     [](const OptionValue& value, Options* options, Error* error) {
         std::wstring condition;
         if (!ChangedCondition(value.text, L">=", NowTicks(), &condition, error)) return false;
         options->conditions.push_back(condition);
         return true;
     }},
    {0, L"changed-before", L"SPAN", ValueCompletion::None, nullptr,
     L"only what was last modified longer than SPAN ago, or before a date", nullptr,
     [](const OptionValue& value, Options* options, Error* error) {
         std::wstring condition;
         if (!ChangedCondition(value.text, L"<", NowTicks(), &condition, error)) return false;
         options->conditions.push_back(condition);
         return true;
     }},
    {L'i', L"ignore-case", nullptr, ValueCompletion::None, nullptr, L"ignore letter case, as every search does anyway",
     nullptr, [](const OptionValue&, Options*, Error*) { return true; }},
    {L'r', L"refine", L"QUERY", ValueCompletion::Query, nullptr,
     L"refine the results with another query; repeatable, applied in order", nullptr,
     [](const OptionValue& value, Options* options, Error*) {
         options->refinements.push_back(value.text);
         return true;
     }},
    {L'Q', L"query-file", L"FILE", ValueCompletion::File, nullptr,
     L"read the query from FILE ('-' for standard input), at most 1 MiB", nullptr,
     [](const OptionValue& value, Options* options, Error* error) {
         if (value.text.empty()) {
             *error = L"empty query file name (-Q ''; -Q - reads standard input)";
             return false;
         }
         options->queryFile = value.text;
         return true;
     }},
    {0, L"format", L"F", ValueCompletion::Words, kFormatWords,
     L"paths (default, one full path per line), long (name, path and values, tab-separated) or json (one object "
     L"per line)",
     nullptr,
     [](const OptionValue& value, Options* options, Error*) {
         options->format = static_cast<OutputFormat>(value.word);
         return true;
     }},
    {0, L"fields", L"LIST", ValueCompletion::PropertyList, nullptr,
     L"the values long and json show: property names separated by commas, e.g. title,artist,duration", nullptr,
     [](const OptionValue& value, Options* options, Error* error) {
         options->fields.clear();
         if (SplitList(value.text, &options->fields)) return true;
         *error = L"--fields expects names separated by commas, not '" + value.text + L"'";
         return false;
     }},
    {L'a', L"absolute-path", nullptr, ValueCompletion::None, nullptr,
     L"print absolute paths, also under a folder given relative (whose results are shown relative to it)", nullptr,
     [](const OptionValue&, Options* options, Error*) {
         options->absolutePaths = true;
         return true;
     }},
    {0, L"sort", L"KEY", ValueCompletion::None, nullptr,
     L"print the results once the search has ended, sorted by KEY (name, path or a property: size, modified, "
     L"date, duration, title, artist, ...; -KEY descending); each result is held in memory until then: its "
     L"line and about 200 bytes",
     nullptr,
     [](const OptionValue& value, Options* options, Error* error) {
         const bool descending = !value.text.empty() && value.text[0] == L'-';
         const std::wstring key = descending ? value.text.substr(1) : value.text;
         if (key.empty()) {
             *error = L"--sort expects a key (name, path, size, modified, ...), not '" + value.text + L"'";
             return false;
         }
         options->sort = SortOrder{key, descending};
         return true;
     }},
    {0, L"header", nullptr, ValueCompletion::None, nullptr, L"--format long starts with a line of its column names",
     nullptr,
     [](const OptionValue&, Options* options, Error*) {
         options->header = true;
         return true;
     }},
    {0, L"color", L"WHEN", ValueCompletion::Words, kColorWords,
     L"colour paths by LS_COLORS: auto (default: on a terminal, unless NO_COLOR is set), always or never", nullptr,
     [](const OptionValue& value, Options* options, Error*) {
         options->color = static_cast<ColorMode>(value.word);
         return true;
     }},
    {L'0', L"print0", nullptr, ValueCompletion::None, nullptr, L"end each result with NUL instead of a newline",
     nullptr,
     [](const OptionValue&, Options* options, Error*) {
         options->nulTerminated = true;
         return true;
     }},
    {L'c', L"count", nullptr, ValueCompletion::None, nullptr, L"print only the number of results", nullptr,
     [](const OptionValue&, Options* options, Error*) {
         options->countOnly = true;
         return true;
     }},
    {0, L"max-results", L"N", ValueCompletion::None, nullptr, L"stop the search once N results are printed", nullptr,
     [](const OptionValue& value, Options* options, Error* error) {
         unsigned long count = 0;
         if (!ParseNumber(value.text, &count) || count == 0) {
             *error = L"--max-results expects a number from 1 to 4294967295, not '" + value.text + L"'";
             return false;
         }
         options->maxResults = count;
         return true;
     }},
    {0, L"content-cap", L"SIZE", ValueCompletion::None, nullptr,
     L"the most text 'content' searches in each file, in characters, e.g. 16MiB (default 1MiB, at most "
     L"64MiB); a file with more is searched up to it and counted on standard error",
     nullptr,
     [](const OptionValue& value, Options* options, Error* error) {
         int64_t characters = 0;
         if (!ReadSize(value.text, &characters) || characters < 1 || characters > kMostContentCap) {
             *error = L"--content-cap expects a size from 1 to 64MiB (characters of text), such as 4MiB, not '" +
                      value.text + L"'";
             return false;
         }
         options->contentCap = static_cast<size_t>(characters);
         return true;
     }},
    {0, L"no-cache", nullptr, ValueCompletion::None, nullptr,
     L"read every file's metadata afresh, without the metadata cache (it is neither used nor filled)", nullptr,
     [](const OptionValue&, Options* options, Error*) {
         options->noCache = true;
         return true;
     }},
    {0, L"clear-cache", nullptr, ValueCompletion::None, nullptr,
     L"empty the metadata cache, which holds only what can be read again, and search nothing; refused while "
     L"another search uses it",
     L"no-cache",
     [](const OptionValue&, Options* options, Error*) {
         options->clearCache = true;
         return true;
     }},
    {0, L"trace", L"LEVEL", ValueCompletion::Words, kTraceWords,
     L"the lowest level of the logger's records written to standard error: trace, warning or error", nullptr,
     [](const OptionValue& value, Options* options, Error*) {
         options->traceLevel = static_cast<TraceLevel>(value.word);
         return true;
     }},
    {0, L"list-properties", nullptr, ValueCompletion::None, nullptr,
     L"the properties a query may name: aliases, keys, types, units, examples", nullptr,
     [](const OptionValue&, Options* options, Error*) {
         options->listProperties = true;
         return true;
     }},
    {0, L"version", nullptr, ValueCompletion::None, nullptr, L"print the version", nullptr,
     [](const OptionValue&, Options* options, Error*) {
         options->showVersion = true;
         return true;
     }},
    {L'h', L"help", nullptr, ValueCompletion::None, nullptr, L"print this help", nullptr,
     [](const OptionValue&, Options* options, Error*) {
         options->showHelp = true;
         return true;
     }},
    // Set by scripts/kxsearch: paths are Linux paths both ways.
    {0, L"unix-paths", nullptr, ValueCompletion::None, nullptr, nullptr, nullptr,
     [](const OptionValue&, Options* options, Error*) {
         options->unixPaths = true;
         return true;
     }},
    // For tests and tools/bench: file opens, results and peak memory per step.
    {0, L"stats", nullptr, ValueCompletion::None, nullptr, nullptr, nullptr,
     [](const OptionValue&, Options* options, Error*) {
         options->stats = true;
         return true;
     }},
    // For packaging/cli-docs: this table, machine-readable.
    {0, L"describe-options", nullptr, ValueCompletion::None, nullptr, nullptr, nullptr,
     [](const OptionValue&, Options* options, Error*) {
         options->describeOptions = true;
         return true;
     }},
};

// Options of fd and rg that kxsearch does not take, each with what to write instead.
const ForeignOption kForeignOptions[] = {
    {L"-x", L"kxsearch runs no command; pipe the results: kxsearch -0 QUERY | xargs -0 COMMAND"},
    {L"--exec", L"kxsearch runs no command; pipe the results: kxsearch -0 QUERY | xargs -0 COMMAND"},
    {L"-X", L"kxsearch runs no command; pipe the results: kxsearch -0 QUERY | xargs -0 COMMAND"},
    {L"--exec-batch", L"kxsearch runs no command; pipe the results: kxsearch -0 QUERY | xargs -0 COMMAND"},
    {L"-w", L"whole words are the operator containsWord: title containsWord night (name containsWord night)"},
    {L"--word-regexp",
     L"whole words are the operator containsWord: title containsWord night (name containsWord night)"},
    {L"-s", L"letter case is always ignored: there is no case-sensitive search"},
    {L"--case-sensitive", L"letter case is always ignored: there is no case-sensitive search"},
    {L"-l", L"for the values of each result use --format long (or --format json)"},
    {L"--list-details", L"for the values of each result use --format long (or --format json)"},
    {L"-F", L"a query's texts are always matched as written: leave -F out"},
    {L"--fixed-strings", L"a query's texts are always matched as written: leave -F out"},
    {L"--regex", L"there are no regular expressions: name contains TEXT, or -g GLOB"},
    {L"-u", L"kxsearch reads no ignore files; -H includes hidden entries, -S system entries"},
    {L"--unrestricted", L"kxsearch reads no ignore files; -H includes hidden entries, -S system entries"},
    {L"-I", L"kxsearch reads no ignore files: leave -I out"},
    {L"--no-ignore", L"kxsearch reads no ignore files: leave --no-ignore out"},
    {L"--max-depth", L"-R searches a folder without its sub-folders; no other depth is taken"},
    {L"--min-depth", L"there is no depth limit but -R, which searches a folder without its sub-folders"},
    {L"--exact-depth", L"there is no depth limit but -R, which searches a folder without its sub-folders"},
    {L"-1", L"the first result only: --max-results 1"},
    {L"--newer", L"write --changed-within SPAN"},
    {L"--older", L"write --changed-before SPAN"},
    {L"--files", L"every file: kxsearch -g '*'"},
};

} // namespace

const ForeignOption* FindForeignOption(const std::wstring& typed) noexcept
{
    for (const ForeignOption& option : kForeignOptions) {
        if (typed == option.name) return &option;
    }
    return nullptr;
}

const OptionRow* OptionRowsBegin() noexcept
{
    return std::begin(kOptions);
}

const OptionRow* OptionRowsEnd() noexcept
{
    return std::end(kOptions);
}

std::wstring JoinWords(const wchar_t* const* words, const wchar_t* separator)
{
    std::wstring text;
    for (const wchar_t* const* word = words; word != nullptr && *word != nullptr; ++word) {
        if (!text.empty()) text += separator;
        text += *word;
    }
    return text;
}
