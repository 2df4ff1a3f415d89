// The platform's limit for a folder walk: FindFirstFileW over "*.*", depth
// first, every entry but "." and "..", in one process, with nothing else done.
// kxsearch's file-name queries are measured against it (tools/bench).
//
//   bare_walk FOLDER        prints the number of entries
#include <windows.h>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

unsigned long long Walk(const std::wstring& folder)
{
    unsigned long long entries = 0;
    WIN32_FIND_DATAW entry{};
    const HANDLE find = ::FindFirstFileW((folder + L"\\*.*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        if (std::wcscmp(entry.cFileName, L".") == 0 || std::wcscmp(entry.cFileName, L"..") == 0) continue;
        ++entries;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) entries += Walk(folder + L"\\" + entry.cFileName);
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    return entries;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_walk FOLDER\n");
        return 2;
    }
    std::printf("entries: %llu\n", Walk(argv[1]));
    return 0;
}
