// The walk of the benchmark programs: every file under a folder, depth first,
// in the order FindFirstFileW gives (the order of a search's walk).
#pragma once
#include <windows.h>
#include <cwchar>
#include <string>
#include "support/UniqueResource.h"

template <class OnFile>
void ForEachFile(const std::wstring& folder, OnFile&& onFile)
{
    WIN32_FIND_DATAW entry{};
    const kx::UniqueFindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (!find) return;
    do {
        if (std::wcscmp(entry.cFileName, L".") == 0 || std::wcscmp(entry.cFileName, L"..") == 0) continue;
        const std::wstring path = folder + L"\\" + entry.cFileName;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ForEachFile(path, onFile);
        else onFile(path);
    } while (::FindNextFileW(find.Get(), &entry));
}
