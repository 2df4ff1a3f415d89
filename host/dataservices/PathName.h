// The last component of a path as a stream names it (a bare name stays itself).
#pragma once
#include <string>

inline std::wstring LastPathComponent(const std::wstring& path)
{
    const size_t separator = path.find_last_of(L"\\/:");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}
