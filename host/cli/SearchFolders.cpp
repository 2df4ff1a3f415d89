#include "SearchFolders.h"
#include <windows.h>
#include <cstdlib>
#include <optional>
#include "KXSearchPluginFileSystemSettings.h"
#include "support/LongPathForm.h"
#include "support/UniqueResource.h"

namespace {

bool StartsWith(const std::wstring& text, const wchar_t* prefix)
{
    return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

struct FolderIdentity
{
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
    bool operator==(const FolderIdentity& other) const noexcept
    {
        return volume == other.volume && high == other.high && low == other.low;
    }
};

// The folder's volume and id (a link's target's); none when it cannot be opened.
std::optional<FolderIdentity> IdentityOf(const std::wstring& path)
{
    const kx::UniqueFileHandle folder(::CreateFileW(kx::LongPathForm(path).c_str(), 0,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!folder || !::GetFileInformationByHandle(folder.Get(), &info)) return std::nullopt;
    return FolderIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// The folder that holds path, by its text; empty at a root.
std::wstring ParentOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash + 1 >= path.size()) return std::wstring();
    const std::wstring parent = path.substr(0, slash);
    // X: and \\?\unix are no folders to compare; X:\ is.
    if (parent.size() == 2 && parent[1] == L':') return parent + L'\\';
    if (parent.find(L'\\', StartsWith(parent, L"\\\\") ? 4 : 0) == std::wstring::npos) return std::wstring();
    return parent;
}

// Whether the walk, given these flags, enters a folder of these attributes.
bool WalkEnters(DWORD attributes, long walkFlags)
{
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && (walkFlags & FolderFlagSkipDirectoryLinks) != 0)
        return false;
    if ((attributes & FILE_ATTRIBUTE_HIDDEN) != 0 && (walkFlags & FolderFlagIncludeHidden) == 0) return false;
    return (attributes & FILE_ATTRIBUTE_SYSTEM) == 0 || (walkFlags & FolderFlagIncludeSystem) != 0;
}

// The identity of the folders that path lies in and the walk reaches it from, nearest first.
std::vector<FolderIdentity> FoldersReachingIt(const std::wstring& path, long walkFlags)
{
    std::vector<FolderIdentity> reaching;
    if ((walkFlags & FolderFlagRecurse) == 0) return reaching;
    std::wstring inner = path;
    for (std::wstring outer = ParentOf(inner); !outer.empty(); inner = outer, outer = ParentOf(inner)) {
        if (!WalkEnters(::GetFileAttributesW(kx::LongPathForm(inner).c_str()), walkFlags)) break;
        const std::optional<FolderIdentity> identity = IdentityOf(outer);
        if (!identity) break;
        reaching.push_back(*identity);
    }
    return reaching;
}

} // namespace

bool IsWrittenAsFolder(const std::wstring& word)
{
    return word == L"." || word == L".." || word == L"~" || StartsWith(word, L"~/") ||
           word.find(L'/') != std::wstring::npos;
}

std::wstring ExpandHome(const std::wstring& word)
{
    const wchar_t* home = ::_wgetenv(L"HOME");
    if (home == nullptr || *home == L'\0' || (word != L"~" && !StartsWith(word, L"~/"))) return word;
    return home + word.substr(1);
}

bool FullWindowsFolderPath(const std::wstring& typed, std::wstring* path, std::wstring* error)
{
    std::wstring text = typed;
    for (wchar_t& c : text) {
        if (c == L'/') c = L'\\';
    }
    // The device namespace and the long form of anything but a drive, a share or Wine's Linux path.
    const bool deviceNamespace =
        StartsWith(text, L"\\\\.\\") || StartsWith(text, L"\\\\?\\GLOBALROOT") || StartsWith(text, L"\\??\\") ||
        (StartsWith(text, L"\\\\?\\") && !StartsWith(text, L"\\\\?\\UNC\\") && !StartsWith(text, L"\\\\?\\unix\\") &&
         !(text.size() >= 7 && text[5] == L':' && text[6] == L'\\'));
    if (deviceNamespace) {
        *error = typed + L" names a device, not a folder";
        return false;
    }
    if (StartsWith(text, L"\\\\?\\")) {
        *path = text;
        return true;
    }
    // "\." after the last name keeps the full path's rules from reading com5 or aux as a device.
    while (text.size() > 1 && text.back() == L'\\' && !(text.size() == 3 && text[1] == L':')) text.pop_back();
    const std::wstring probe = text + (text.back() == L'\\' ? L"." : L"\\.");
    const DWORD size = ::GetFullPathNameW(probe.c_str(), 0, nullptr, nullptr);
    std::wstring full(size, L'\0');
    const DWORD length = size == 0 ? 0 : ::GetFullPathNameW(probe.c_str(), size, &full[0], nullptr);
    if (length == 0 || length >= size) {
        *error = L"cannot make a full path of " + typed;
        return false;
    }
    full.resize(length);
    *path = full;
    return true;
}

std::vector<size_t> FoldersWalkedOnce(const std::vector<std::wstring>& windowsPaths, long walkFlags)
{
    std::vector<std::optional<FolderIdentity>> identities;
    for (const std::wstring& path : windowsPaths) identities.push_back(IdentityOf(path));
    // The same folder by another name: the first one stays.
    std::vector<size_t> kept;
    for (size_t i = 0; i < windowsPaths.size(); ++i) {
        bool seen = false;
        for (const size_t earlier : kept) seen = seen || (identities[i] && identities[earlier] == identities[i]);
        if (!seen) kept.push_back(i);
    }
    // Inside another kept folder whose walk reaches it; a folder once dropped
    // covers nothing, so that two links into each other keep one.
    std::vector<size_t> walked;
    std::vector<bool> dropped(windowsPaths.size(), false);
    for (const size_t i : kept) {
        bool covered = false;
        if (identities[i]) {
            for (const FolderIdentity& outer : FoldersReachingIt(windowsPaths[i], walkFlags)) {
                for (const size_t k : kept) covered = covered || (k != i && !dropped[k] && identities[k] == outer);
            }
        }
        dropped[i] = covered;
        if (!covered) walked.push_back(i);
    }
    return walked;
}

std::string ShownUnder(const std::vector<ShownFolder>& folders, const std::string& linuxPath)
{
    for (const ShownFolder& folder : folders) {
        const std::string& root = folder.linuxPath;
        const bool rootIsSlash = root == "/";
        if (linuxPath.compare(0, root.size(), root) != 0) continue;
        if (!rootIsSlash && linuxPath.size() > root.size() && linuxPath[root.size()] != '/') continue;
        std::string rest = linuxPath.substr(root.size());
        if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
        if (rest.empty()) return folder.written;
        return folder.written + (folder.written.back() == '/' ? "" : "/") + rest;
    }
    return linuxPath;
}
