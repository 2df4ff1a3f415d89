// What fd's options -e, -g, -E and -t keep of the plug-in's results, tested
// on each result in kxsearch: the plug-in's walk knows no such options, so an
// excluded folder is still walked, and only its results are left out.
#pragma once
#include <string>
#include <vector>
#include "CommandLine.h"

// A glob: * any run of characters, ? one, [abc], [a-z] and [!a] one of a set;
// letter case is ignored, as the query language ignores it.
bool GlobMatches(const std::wstring& glob, const std::wstring& text);

class ResultFilter
{
public:
    ResultFilter(const CommandLineOptions& options, std::vector<std::wstring> walkedFolders);

    // Whether any test is on at all.
    bool Active() const noexcept;
    // windowsPath and name as the plug-in gives them; shownPath as printed.
    bool Keeps(const std::wstring& windowsPath, const std::wstring& name, const std::wstring& shownPath) const;

private:
    std::vector<std::wstring> m_extensions;
    std::vector<std::wstring> m_globs;
    std::vector<std::wstring> m_excludes;
    bool m_fullPath;
    EntryType m_type;
    bool m_foldersReported;
    std::vector<std::wstring> m_folders; // Windows paths of the walked folders
};
