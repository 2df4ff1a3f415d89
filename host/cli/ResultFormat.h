// One result as a line (or record) of kxsearch's output, as bytes: a path is
// printed exactly as the file system spells it.
#pragma once
#include <optional>
#include <string>
#include <vector>
#include "CommandLine.h"

struct ResultValue
{
    std::string field;               // the name the user knows it by (--fields)
    std::optional<std::string> text; // UTF-8, as displayed; none when the file lacks it
    // The value as a JSON number (a duration in seconds, 383.184), for a value
    // that is a number; json writes it instead of the text.
    std::optional<std::string> number;
    // Where the value sorts (--sort): the number, a duration's milliseconds, a date's ticks.
    std::optional<double> order;
};

struct ResultFields
{
    std::string name; // bytes, like the path
    std::string path;
    std::vector<ResultValue> values;
};

// paths: the path alone; long: name, path and each value separated by tabs,
// with backslash, tab, CR and LF escaped (\\ \t \r \n) so that one result is
// one line; json: one object. Ends in a newline, or with nulTerminated in a
// NUL character.
std::string FormatResultLine(OutputFormat format, const ResultFields& fields, bool nulTerminated = false);

// bytes as a JSON string: UTF-8 as it is, a byte that is no UTF-8 as the
// escape \udcXX of a lone low surrogate (0x80 to 0xFF become U+DC80 to
// U+DCFF), which Python's surrogateescape turns back into the very bytes.
void AppendJsonString(std::string* out, const std::string& bytes);
