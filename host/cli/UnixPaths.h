// Linux paths for a process under Wine, through the two conversions Wine's
// kernel32 exports. On real Windows they are absent and paths stay Windows
// paths.
#pragma once
#include <string>

// Whether this process runs under Wine with both conversions at hand.
bool UnixPathsAvailable() noexcept;

// The Windows path of a Linux path (its bytes, UTF-8 as typed); a relative
// path is taken from the current folder. A path with a name that no Windows
// path can hold (q?x, a newline) or that ends in a dot or a space comes in
// Wine's own form, \\?\unix\...
// Empty when Wine cannot map it.
std::wstring WindowsPathFromUnix(const std::string& unixPath);

// The Linux path of a Windows path, as the file system's own bytes (a
// backslash or a byte that is no UTF-8 stays what it is). Empty when Wine
// cannot map it.
std::string UnixPathFromWindows(const std::wstring& windowsPath);

// The Linux path of a directory entry: its folder's Windows path (ending in
// a backslash) and the name the listing gave. A Linux name may hold a
// backslash, which Windows would read as a separator, so the name is
// converted piece by piece. Empty when Wine cannot map it.
std::string UnixPathOfEntry(const std::wstring& folder, const std::wstring& name);

// By text alone: a Windows path on drive Z: (Wine's mapping of the Linux
// root), also in the long form \\?\Z:\, or Wine's form \\?\unix\... as a
// Linux path, for paths Wine cannot convert (and for tests); any other path
// is returned unchanged.
std::wstring ToUnixPath(const std::wstring& path);

// A Linux absolute path as the Windows path Wine maps it to (Z:\...).
std::wstring FromUnixPath(const std::wstring& unixPath);

// The current folder's Windows path; empty when it cannot be read.
std::wstring CurrentFolder();
