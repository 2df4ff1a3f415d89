// Runs kxsearch.exe as a child process and collects what it printed.
#pragma once
#include <string>
#include <vector>

struct KxSearchRun
{
    int exitCode = -1;
    std::wstring out;
    std::wstring err;
    std::vector<std::wstring> OutLines() const;
};

// Runs a command line (program and arguments, already quoted) and waits for it.
KxSearchRun RunCommandLine(const std::wstring& commandLine);

// Runs kxsearch.exe of this build with the arguments, each quoted for the
// child's command line.
KxSearchRun RunKxSearch(const std::vector<std::wstring>& args);

std::wstring QuoteArgument(const std::wstring& arg);
