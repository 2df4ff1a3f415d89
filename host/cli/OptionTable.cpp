#include "OptionTable.h"
#include <cerrno>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <vector>
#include "host/query/QueryLiterals.h"

namespace {

// Each searched file's text is copied a few times while it is compared: a
// 32-bit process keeps room for that.
constexpr int64_t kMostContentCap = int64_t{64} << 20;

// In the order of OutputFormat and of TraceLevel, which the handlers index.
const wchar_t* const kFormatWords[] = {L"paths", L"long", L"json", nullptr};
const wchar_t* const kTraceWords[] = {L"trace", L"warning", L"error", nullptr};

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

using Options = CommandLineOptions;
using Error = std::wstring;

const OptionRow kOptions[] = {
    {L'f', L"folder", L"DIR", ValueCompletion::Folder, nullptr,
     L"search DIR (repeatable); without it, {default folder}", nullptr,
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

} // namespace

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
