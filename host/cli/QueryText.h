// Reads a query from a file or from standard input.
#pragma once
#include <cstddef>
#include <string>

// The longest query file: far more than any query, and a bound for -Q /dev/zero.
inline constexpr size_t kMaxQueryFileBytes = 1024 * 1024;

// path "-" is standard input; shownPath names the file in messages. The text
// is UTF-8 (a byte order mark is skipped) or UTF-16 with its byte order mark;
// trailing line ends are dropped. A NUL character anywhere is refused, which
// also refuses UTF-16 without a byte order mark. False with a message that
// names the file and the reason in error when it cannot be read or decoded,
// is longer than kMaxQueryFileBytes, or is a named pipe or a device.
bool ReadQueryText(const std::wstring& path, const std::wstring& shownPath, std::wstring* query, std::wstring* error);
