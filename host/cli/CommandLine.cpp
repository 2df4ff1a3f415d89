#include "CommandLine.h"
#include <cwchar>
#include <cerrno>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>
#include "KXSearchPluginFileSystemSettings.h"
#include "host/query/AsciiText.h"
#include "host/query/PropertyCatalogue.h"
#include "host/query/QueryArguments.h"
#include "host/query/QueryLanguageHelp.h"

namespace {

enum class OptionId { Folder, NoRecurse, Hidden, System, Folders, Follow, Flags, Refine, QueryFile, Format, Fields,
                      Print0, Count, MaxResults, Trace, UnixPaths, Stats, Version, Help, ListProperties };

struct OptionDefinition
{
    wchar_t shortName;  // 0: long form only
    const wchar_t* longName;
    bool takesValue;
    OptionId id;
};

const OptionDefinition kOptions[] = {
    {L'f', L"folder", true, OptionId::Folder},
    {L'R', L"no-recurse", false, OptionId::NoRecurse},
    {L'H', L"hidden", false, OptionId::Hidden},
    {L'S', L"system", false, OptionId::System},
    {L'd', L"folders", false, OptionId::Folders},
    {L'L', L"follow", false, OptionId::Follow},
    {0, L"flags", true, OptionId::Flags},
    {L'r', L"refine", true, OptionId::Refine},
    {L'Q', L"query-file", true, OptionId::QueryFile},
    {0, L"format", true, OptionId::Format},
    {0, L"fields", true, OptionId::Fields},
    {L'0', L"print0", false, OptionId::Print0},
    {L'c', L"count", false, OptionId::Count},
    {0, L"max-results", true, OptionId::MaxResults},
    {0, L"trace", true, OptionId::Trace},
    {0, L"unix-paths", false, OptionId::UnixPaths},
    {0, L"stats", false, OptionId::Stats},
    {0, L"version", false, OptionId::Version},
    {0, L"list-properties", false, OptionId::ListProperties},
    {L'h', L"help", false, OptionId::Help},
};

const OptionDefinition* FindShort(wchar_t name) noexcept
{
    for (const OptionDefinition& option : kOptions) {
        if (option.shortName == name) return &option;
    }
    return nullptr;
}

const OptionDefinition* FindLong(const std::wstring& name) noexcept
{
    for (const OptionDefinition& option : kOptions) {
        if (name == option.longName) return &option;
    }
    return nullptr;
}

// Decimal, or hexadecimal after 0x; the whole text must be a number that fits 32 bits.
bool ParseNumber(const std::wstring& text, unsigned long* flags)
{
    const bool hex = text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
    const wchar_t* digits = text.c_str() + (hex ? 2 : 0);
    if (*digits == L'\0' || *digits == L'-' || *digits == L'+' || std::iswspace(*digits)) return false;
    wchar_t* end = nullptr;
    errno = 0;
    const unsigned long long value = std::wcstoull(digits, &end, hex ? 16 : 10);
    if (errno != 0 || *end != L'\0' || value > 0xFFFFFFFFull) return false;
    *flags = static_cast<unsigned long>(value);
    return true;
}

// A comma-separated list; empty items are refused.
bool SplitFields(const std::wstring& text, std::vector<std::wstring>* fields)
{
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(L',', start);
        const std::wstring item = text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
        if (item.empty()) return false;
        fields->push_back(item);
        if (comma == std::wstring::npos) return true;
        start = comma + 1;
    }
}

bool ApplyOption(const OptionDefinition& option, const std::wstring& value, CommandLineOptions* options,
                 std::wstring* error)
{
    switch (option.id) {
    case OptionId::Folder:
        // An unset shell variable must not widen the search to everything.
        if (value.empty()) {
            *error = L"empty folder name (-f '')";
            return false;
        }
        options->folders.push_back(value);
        return true;
    case OptionId::Follow: options->followLinks = true; return true;
    case OptionId::Print0: options->nulTerminated = true; return true;
    case OptionId::Count: options->countOnly = true; return true;
    case OptionId::Fields:
        options->fields.clear();
        if (!SplitFields(value, &options->fields)) {
            *error = L"--fields expects names separated by commas, not '" + value + L"'";
            return false;
        }
        return true;
    case OptionId::MaxResults: {
        unsigned long count = 0;
        if (!ParseNumber(value, &count) || count == 0) {
            *error = L"--max-results expects a number above 0, not '" + value + L"'";
            return false;
        }
        options->maxResults = count;
        return true;
    }
    case OptionId::NoRecurse: options->recurse = false; return true;
    case OptionId::Hidden: options->includeHidden = true; return true;
    case OptionId::System: options->includeSystem = true; return true;
    case OptionId::Folders: options->includeFolders = true; return true;
    case OptionId::Refine: options->refinements.push_back(value); return true;
    case OptionId::QueryFile: options->queryFile = value; return true;
    case OptionId::UnixPaths: options->unixPaths = true; return true;
    case OptionId::Stats: options->stats = true; return true;
    case OptionId::Version: options->showVersion = true; return true;
    case OptionId::Help: options->showHelp = true; return true;
    case OptionId::ListProperties: options->listProperties = true; return true;
    case OptionId::Flags: {
        unsigned long flags = 0;
        if (!ParseNumber(value, &flags)) {
            *error = L"--flags expects a decimal or 0x number, not '" + value + L"'";
            return false;
        }
        options->exactFlags = flags;
        return true;
    }
    case OptionId::Format:
        if (value == L"paths") options->format = OutputFormat::Paths;
        else if (value == L"long") options->format = OutputFormat::Long;
        else if (value == L"json") options->format = OutputFormat::Json;
        else {
            *error = L"--format expects paths, long or json, not '" + value + L"'";
            return false;
        }
        return true;
    case OptionId::Trace:
        if (value == L"error") options->traceLevel = TraceLevel::Error;
        else if (value == L"warning") options->traceLevel = TraceLevel::Warning;
        else if (value == L"trace") options->traceLevel = TraceLevel::Trace;
        else {
            *error = L"--trace expects error, warning or trace, not '" + value + L"'";
            return false;
        }
        return true;
    }
    return true;
}

} // namespace

long CommandLineOptions::WalkFlags() const noexcept
{
    if (exactFlags) return static_cast<long>(*exactFlags);
    long flags = 0;
    if (recurse) flags |= FolderFlagRecurse;
    if (!followLinks) flags |= FolderFlagSkipDirectoryLinks;
    if (includeHidden) flags |= FolderFlagIncludeHidden;
    if (includeSystem) flags |= FolderFlagIncludeSystem;
    if (includeFolders) flags |= FolderFlagIncludeFolders;
    return flags;
}

bool ParseCommandLine(const std::vector<std::wstring>& args, CommandLineOptions* options, std::wstring* error)
{
    std::vector<std::wstring> words;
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
            const OptionDefinition* option = FindLong(name);
            if (option == nullptr) {
                *error = L"unknown option '--" + name + L"' (see --help)";
                return false;
            }
            std::wstring value;
            if (option->takesValue) {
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
            if (!ApplyOption(*option, value, options, error)) return false;
            continue;
        }
        // Short options may be bundled (-RH); one that takes a value ends the bundle.
        for (size_t k = 1; k < arg.size(); ++k) {
            const OptionDefinition* option = FindShort(arg[k]);
            if (option == nullptr) {
                *error = std::wstring(L"unknown option '-") + arg[k] + L"' (see --help)";
                return false;
            }
            std::wstring value;
            if (option->takesValue) {
                if (k + 1 < arg.size()) value = arg.substr(k + 1);
                else if (i + 1 < args.size()) value = args[++i];
                else {
                    *error = std::wstring(L"option '-") + arg[k] + L"' needs a value";
                    return false;
                }
                k = arg.size();
            }
            if (!ApplyOption(*option, value, options, error)) return false;
        }
    }
    // Several words form one query, each one token, so that simple queries need no quoting.
    options->query = words.empty() ? std::wstring() : JoinQueryArguments(words);
    if (options->queryFile && !words.empty()) {
        *error = L"give the query either as QUERY or with --query-file, not both";
        return false;
    }
    if (options->countOnly && options->format != OutputFormat::Paths) {
        *error = L"--count prints a number, not results: it goes with no --format";
        return false;
    }
    return true;
}

namespace {

const wchar_t kUsageOptions[] =
    L"usage: kxsearch [options] QUERY\n"
    L"Searches folders for files whose name or media tags match QUERY.\n"
    L"\n"
    L"  -f, --folder DIR        search DIR (repeatable); without it, the bundled sample library, or the\n"
    L"                          current folder where none is installed (an installed kxsearch)\n"
    L"  -R, --no-recurse        do not descend into sub-folders\n"
    L"  -L, --follow            descend into links to folders too\n"
    L"  -H, --hidden            include hidden entries\n"
    L"  -S, --system            include system entries\n"
    L"  -d, --folders           report folders too\n"
    L"      --flags N           exact walk flags (decimal or 0x...) for every folder, instead of -R -L -H -S -d\n"
    L"  -r, --refine QUERY      refine the results with another query; repeatable, applied in order\n"
    L"  -Q, --query-file FILE   read the query from FILE ('-' for standard input)\n"
    L"      --format F          paths (default), long (name, path and values, tab-separated) or json\n"
    L"      --fields LIST       the values long and json show, e.g. title,artist,duration\n"
    L"  -0, --print0            end each result with NUL instead of a newline\n"
    L"  -c, --count             print only the number of results\n"
    L"      --max-results N     stop the search after N results\n"
    L"      --trace LEVEL       error, warning or trace: what the logger writes to standard error\n"
    L"      --list-properties   the properties a query may name: aliases, keys, types, units, examples\n"
    L"      --version, --help\n"
    L"\n"
    L"Examples:\n"
    L"  kxsearch 'title contains \"night\"'\n"
    L"  kxsearch -f ~/Music 'artist contains \"bach\" and year < 1990'\n"
    L"  kxsearch -f ~/Music --format long --fields title,duration 'genre contains \"jazz\"'\n"
    L"  kxsearch -f ~/Music -0 'name contains \".flac\"' | xargs -0 ls -l\n"
    L"\n";

const wchar_t kExitStatusText[] =
    L"Exit status: 0 when there is at least one result, 1 when there is none, 2 on any error\n"
    L"(also when nothing could be searched or the search was aborted), 130 when interrupted.\n";

// The catalogue's aliases, wrapped, the second of a pair in parentheses; the
// default fields' alias comes last, with what it means.
std::wstring AliasLines()
{
    constexpr size_t kWidth = 100;
    std::vector<std::wstring> items;
    std::wstring defaultFields;
    for (const PropertyEntry& entry : PropertyCatalogue()) {
        if (entry.aliases[0] == nullptr) continue;
        std::wstring item = FromAscii(entry.aliases[0]);
        if (std::strcmp(entry.key, kDefaultFieldsKey) == 0) {
            if (entry.aliases[1] != nullptr) item += L" (" + FromAscii(entry.aliases[1]) + L")";
            defaultFields = L"and " + item + L": the default fields, which a bare word searches besides the name";
            continue;
        }
        if (entry.aliases[1] != nullptr) item += L" (" + FromAscii(entry.aliases[1]) + L")";
        items.push_back(item + L",");
    }
    if (!defaultFields.empty()) items.push_back(defaultFields + L";");
    items.push_back(L"kxsearch --list-properties lists them all.");
    std::wstring text = L"Property aliases:";
    size_t lineStart = 0;
    for (const std::wstring& item : items) {
        const bool wrap = text.size() - lineStart + item.size() + 1 > kWidth;
        text += wrap ? L"\n" : L" ";
        if (wrap) lineStart = text.size();
        text += item;
    }
    return text + L"\n\n";
}

} // namespace

const wchar_t* UsageText() noexcept
{
    // Made once, at the first --help.
    static const std::wstring text = kUsageOptions + FromAscii(QueryLanguageHelpText()) + L"\n" + AliasLines() +
                                     kExitStatusText;
    return text.c_str();
}
