// Runs kxsearch.exe as a child process and collects what it printed.
#pragma once
#include <string>
#include <vector>

struct KxSearchRun
{
    int exitCode = -1;
    std::string outBytes; // standard output exactly as written
    std::wstring out;     // the same, read as UTF-8
    std::wstring err;
    std::vector<std::wstring> OutLines() const;
};

struct ChildOptions
{
    std::wstring folder;           // the child's current folder; empty: this process's
    std::wstring outputPath;       // where standard output goes (e.g. Z:\dev\full); empty: captured
    bool outputReaderGone = false; // standard output a pipe whose reader has closed (kxsearch | head)
};

// Runs a command line (program and arguments, already quoted) and waits for it.
KxSearchRun RunCommandLine(const std::wstring& commandLine, const ChildOptions& child = {});

// Runs kxsearch.exe of this build with the arguments, each quoted for the
// child's command line.
KxSearchRun RunKxSearch(const std::vector<std::wstring>& args, const ChildOptions& child = {});

std::wstring QuoteArgument(const std::wstring& arg);
