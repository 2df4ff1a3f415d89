// Reads a query from a file or from standard input.
#pragma once
#include <string>

// path "-" is standard input. The text is UTF-8 (a byte order mark is
// skipped) or UTF-16 with its byte order mark; trailing line ends are dropped.
// False with a message in error when the file cannot be read or decoded.
bool ReadQueryText(const std::wstring& path, std::wstring* query, std::wstring* error);
