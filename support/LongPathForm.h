// The long form (\\?\) of a Windows path, for every place that opens a file
// or converts a path: it takes each component as it stands, so names that
// Windows reserves (aux, com1.ogg) and names ending in a dot or a space reach
// the file itself instead of a device or another name, and it lifts the
// 260-character limit.
#pragma once
#include <algorithm>
#include <string>
#include <string_view>

namespace kx {

// A plain absolute path (X:\...) in the long form. Any other path is returned
// as it is: a relative one, one in the long or UNC form already, and one with
// a forward slash or a "." or ".." component, which only the ordinary rules
// make sense of.
inline std::wstring LongPathForm(const std::wstring& path)
{
    const bool driveAbsolute = path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
    if (!driveAbsolute || path.find(L'/') != std::wstring::npos) return path;
    const std::wstring_view text(path);
    for (size_t start = 3; start <= text.size();) {
        const size_t end = std::min(text.find(L'\\', start), text.size());
        const std::wstring_view component = text.substr(start, end - start);
        if (component == L"." || component == L"..") return path;
        start = end + 1;
    }
    return L"\\\\?\\" + path;
}

} // namespace kx
