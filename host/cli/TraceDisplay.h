// What kxsearch takes from and gives to the host's trace logger, which lives
// in this process.
#pragma once
#include <string>

// Trace records then name Linux paths where the plug-in wrote Windows ones.
void ShowLinuxPathsInTraces() noexcept;

// How often a module asked whether its Trace level is on (see TraceLoggerState).
long TraceLevelQueries() noexcept;

// A Windows path as the Linux path it names, for a person to read.
std::wstring LinuxPathForDisplay(const std::wstring& windowsPath);
