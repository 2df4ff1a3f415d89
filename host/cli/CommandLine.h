// The options of kxsearch, parsed from its arguments.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>
#include "support/TraceLevel.h"

enum class OutputFormat
{
    Paths,
    Long,
    Json
};

// --color: by default only where a person reads (a terminal) and NO_COLOR is unset.
enum class ColorMode
{
    Auto,
    Always,
    Never
};

// -t: what kind of entry a result is.
enum class EntryType
{
    Any,
    File,
    Folder
};

// --sort KEY, -KEY for descending.
struct SortOrder
{
    std::wstring key;
    bool descending = false;
};

struct CommandLineOptions
{
    std::vector<std::wstring> folders;
    bool recurse = true;
    bool includeHidden = false;
    bool includeSystem = false;
    bool includeFolders = false;
    bool followLinks = false; // descend into directory links too
    std::optional<unsigned long> exactFlags;
    std::wstring query;                   // the words after the options as one query
    std::vector<std::wstring> queryWords; // those words, folder words after the query included
    std::optional<std::wstring> queryFile;
    // Conditions the options add to the query (--size, --changed-within, -e): query text.
    std::vector<std::wstring> conditions;
    std::vector<std::wstring> extensions; // -e: the name ends in one of them
    std::vector<std::wstring> globs;      // -g: the name (with -p the path) matches one of them
    std::vector<std::wstring> excludes;   // -E: no name from the folder given down matches one
    bool fullPath = false;                // -p: -g matches the whole path
    EntryType type = EntryType::Any;
    bool absolutePaths = false; // -a: results as absolute paths, however the folder was given
    ColorMode color = ColorMode::Auto;
    std::optional<SortOrder> sort;
    bool header = false; // --header: --format long starts with the names of its columns
    std::vector<std::wstring> refinements;
    OutputFormat format = OutputFormat::Paths;
    std::vector<std::wstring> fields; // --fields: the values long and json show
    bool nulTerminated = false;       // -0: results end in NUL, not in a newline
    bool countOnly = false;           // --count: the number of results instead of them
    std::optional<unsigned long> maxResults;
    std::optional<TraceLevel> traceLevel;
    std::optional<size_t> contentCap; // --content-cap: characters of text searched per file
    bool unixPaths = false;           // set by scripts/kxsearch: paths are Linux paths both ways
    bool stats = false;               // diagnostic: file opens, results and peak memory on standard error
    bool noCache = false;             // --no-cache: the metadata cache is neither read nor filled
    bool clearCache = false;          // --clear-cache: empty the metadata cache instead of searching
    bool showVersion = false;
    bool listProperties = false;
    bool showHelp = false;
    bool describeOptions = false; // the option table for packaging/cli-docs

    // The walk flags every folder is searched with.
    long WalkFlags() const noexcept;
};

// Fills options from the arguments after the program name (the options of
// OptionTable.h); false with a one-line message in error when they are
// malformed or go against each other. A missing query is not an error here
// (--help and --version need none).
bool ParseCommandLine(const std::vector<std::wstring>& args, CommandLineOptions* options, std::wstring* error);
