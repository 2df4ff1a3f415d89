// One result as a line of kxsearch's output.
#pragma once
#include <string>
#include "CommandLine.h"

struct ResultFields
{
    std::wstring name;
    std::wstring path;
    std::wstring sourceType;
};

// The line, ending in a newline: the path alone; name, path and source type
// separated by tabs; or one JSON object.
std::wstring FormatResultLine(OutputFormat format, const ResultFields& fields);

// A Windows path on drive Z: (Wine's mapping of the Linux root) as a Linux
// path; any other path is returned unchanged.
std::wstring ToUnixPath(const std::wstring& windowsPath);

// A Linux absolute path as the Windows path Wine maps it to (Z:\...).
std::wstring FromUnixPath(const std::wstring& unixPath);
