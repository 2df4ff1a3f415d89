// kxsearch's options, one row each: the one place an option is written. The
// parser, --help, host/cli/README.md (checked by a test) and the man page and
// shell completions (packaging/cli-docs, through --describe-options) all read it.
#pragma once
#include <cstddef>
#include <string>
#include "CommandLine.h"

// What a shell offers for an option's value.
enum class ValueCompletion
{
    None,
    Folder,
    File,
    PropertyList,
    Words,
    Query
};

// An option's value as its handler gets it: the text, and for an option with
// a fixed list of words the index of the word given.
struct OptionValue
{
    const std::wstring& text;
    size_t word;
};

struct OptionRow
{
    wchar_t shortName; // 0: long form only
    const wchar_t* longName;
    const wchar_t* valueName; // null: the option takes no value
    ValueCompletion completion;
    // The only values the option takes, in the order its handler reads them; null: any text.
    const wchar_t* const* words;
    // Null: hidden (for tests and tools), in neither --help nor the documents.
    // "{default folder}" stands for what is searched without -f.
    const wchar_t* help;
    // The long name of an option this one cannot go with, or null.
    const wchar_t* conflictsWith;
    // False with a one-line message in error when the value is wrong.
    bool (*apply)(const OptionValue& value, CommandLineOptions* options, std::wstring* error);
};

// An option of fd or rg that kxsearch does not take, and the form to write instead.
struct ForeignOption
{
    const wchar_t* name; // as typed: -x, --exec
    const wchar_t* instead;
};

// The foreign option typed exactly so, or null.
const ForeignOption* FindForeignOption(const std::wstring& typed) noexcept;

// Every option, in the order --help lists them.
const OptionRow* OptionRowsBegin() noexcept;
const OptionRow* OptionRowsEnd() noexcept;

struct OptionRows
{
    const OptionRow* begin() const noexcept { return OptionRowsBegin(); }
    const OptionRow* end() const noexcept { return OptionRowsEnd(); }
};

// The words of a row with a fixed list, separated by separator ("paths long json").
std::wstring JoinWords(const wchar_t* const* words, const wchar_t* separator);
