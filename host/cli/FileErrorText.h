// Why a path could not be opened, searched or read, as a user reads it.
#pragma once
#include <string>

// The reason a Win32 error gives ("no such file or folder", "permission
// denied", "is a link that loops", else the system's text).
std::wstring DescribeWin32Error(unsigned long error);

// The same for an error met on path, which also tells a path too long for Wine.
std::wstring DescribePathError(unsigned long error, const std::wstring& path);

// The same for an error met opening path as a file: "is a folder" when it is one; for a path
// that is no file and no folder, what it is ("is a named pipe", "is a
// device", "is a socket").
std::wstring DescribeFileError(unsigned long error, const std::wstring& path);

// What path is when it is neither a file nor a folder, or empty.
std::wstring SpecialFileKind(const std::wstring& path);
