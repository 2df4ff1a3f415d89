// What the walk pays per folder to enter only the folder it listed: each
// sub-folder listed through the handle it opens, with that handle's file id
// compared with the listing's, against a listing by path (FindFirstFileW).
// The three walks alternate, round by round, and the median round counts.
//
//   folder_check_benchmark FOLDER [ROUNDS]   prints microseconds per folder
#include <windows.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>
#include "FolderListing.h"
#include "support/LongPathForm.h"

namespace {

// Walks one folder tree by path, by handle, and by handle with an id check, and compares the time
// per folder. Both walk functions recurse depth first and return the number of folders, which
// MicrosecondsPerFolder uses as its divisor. They must skip "." and "..", or the recursion would
// re-enter the same folder or climb to its parent. wmain collects one figure per walk and round,
// then reduces each series with Median.
bool IsDot(const wchar_t* name)
{
    return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0;
}

// Counts the folder itself, even when it cannot be listed: a folder with two empty sub-folders
// gives 3.
long WalkByPath(const std::wstring& folder)
{
    long folders = 1;
    WIN32_FIND_DATAW entry{};
    const HANDLE find = ::FindFirstFileW((kx::LongPathForm(folder) + L"\\*.*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return folders;
    do {
        if (!IsDot(entry.cFileName) && (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            // The plain path is passed down and LongPathForm applied afresh at each level. This
            // level's find handle stays open during the recursion.
            folders += WalkByPath(folder + L"\\" + entry.cFileName);
        }
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    return folders;
}

// A folder that cannot be opened or fails the id check counts as 1 and is not entered. A listedId
// of 0 means there is nothing to compare, as for the root.
long WalkByHandle(const std::wstring& folder, LONGLONG listedId, bool check)
{
    FolderListing listing;
    if (!listing.Open(kx::LongPathForm(folder))) return 1;
    LONGLONG id = 0;
    DWORD error = ERROR_SUCCESS;
    // With check false the short circuit skips ReadFileId, so the two handle walks differ by the
    // cost of reading and comparing the id.
    if (check && listedId != 0 && (!listing.ReadFileId(&id, &error) || id != listedId)) return 1;
    long folders = 1;
    ListedEntry entry;
    while (listing.Next(entry)) {
        if (entry.name == L"." || entry.name == L".." || (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) continue;
        folders += WalkByHandle(folder + L"\\" + std::wstring(entry.name), entry.fileId, check);
    }
    return folders;
}

// Both walks return at least 1, so the divisor is not zero. 5000 microseconds over 100 folders
// give 50.
template <class Walk>
double MicrosecondsPerFolder(Walk&& walk, long* folders)
{
    const auto start = std::chrono::steady_clock::now();
    *folders = walk();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / *folders;
}

// Needs at least one value. Sorts its own copy; for an even count it takes the upper middle, such
// as the third smallest of four.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: folder_check_benchmark FOLDER [ROUNDS]\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    // _wtoi gives 0 for text that is not a number; raising it to 1 keeps the series passed to
    // Median from being empty.
    const int rounds = argc > 2 ? std::max(1, _wtoi(argv[2])) : 5;
    std::vector<double> byPath, byHandle, checked;
    long folders = 0;
    for (int round = 0; round < rounds; ++round) {
        byPath.push_back(MicrosecondsPerFolder([&] { return WalkByPath(folder); }, &folders));
        byHandle.push_back(MicrosecondsPerFolder([&] { return WalkByHandle(folder, 0, false); }, &folders));
        checked.push_back(MicrosecondsPerFolder([&] { return WalkByHandle(folder, 0, true); }, &folders));
    }
    std::printf("folders: %ld\n", folders);
    std::printf("by path: %.1f us\nby handle: %.1f us\nchecked: %.1f us\n", Median(byPath), Median(byHandle),
                Median(checked));
    return 0;
}
