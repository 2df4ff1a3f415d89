#include "UnixPaths.h"
#include <windows.h>
#include <algorithm>
#include <cwchar>
#include "support/LongPathForm.h"
#include "support/UniqueResource.h"

namespace {

// Both answers are allocated on the process heap and belong to the caller.
using UnixFromDos = char*(CDECL*)(const wchar_t*);
using DosFromUnix = wchar_t*(CDECL*)(const char*);

struct WineConversions
{
    UnixFromDos toUnix = nullptr;
    DosFromUnix toDos = nullptr;
};

const WineConversions& Conversions() noexcept
{
    static const WineConversions conversions = [] {
        WineConversions found;
        const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
        if (kernel == nullptr) return found;
        found.toUnix =
            reinterpret_cast<UnixFromDos>(reinterpret_cast<void*>(::GetProcAddress(kernel, "wine_get_unix_file_name")));
        found.toDos =
            reinterpret_cast<DosFromUnix>(reinterpret_cast<void*>(::GetProcAddress(kernel, "wine_get_dos_file_name")));
        return found;
    }();
    return conversions;
}

template <class Char>
std::basic_string<Char> TakeHeapString(Char* text)
{
    const kx::UniqueProcessHeapPtr<Char> taken(text);
    return taken ? std::basic_string<Char>(taken.Get()) : std::basic_string<Char>();
}

std::string CurrentUnixFolder()
{
    const std::wstring folder = CurrentFolder();
    return folder.empty() ? std::string() : UnixPathFromWindows(folder);
}

bool HasNameEndingInDotOrSpace(const std::string& unixPath)
{
    for (size_t start = 0; start <= unixPath.size();) {
        const size_t end = std::min(unixPath.find('/', start), unixPath.size());
        const std::string name = unixPath.substr(start, end - start);
        if (name != "." && name != ".." && !name.empty() && (name.back() == '.' || name.back() == ' ')) return true;
        start = end + 1;
    }
    return false;
}

} // namespace

std::wstring CurrentFolder()
{
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    if (size == 0) return std::wstring();
    std::wstring folder(size, L'\0');
    folder.resize(::GetCurrentDirectoryW(size, &folder[0]));
    return folder;
}

bool UnixPathsAvailable() noexcept
{
    return Conversions().toUnix != nullptr && Conversions().toDos != nullptr;
}

std::wstring WindowsPathFromUnix(const std::string& unixPath)
{
    if (!UnixPathsAvailable() || unixPath.empty()) return std::wstring();
    std::string absolute = unixPath;
    if (absolute[0] != '/') {
        const std::string folder = CurrentUnixFolder();
        if (folder.empty()) return std::wstring();
        absolute = folder + (folder.back() == '/' ? "" : "/") + unixPath;
    }
    std::wstring windowsPath = TakeHeapString(Conversions().toDos(absolute.c_str()));
    // A name that no Windows path can hold (q?x, a newline) keeps Wine's form of
    // the Linux path, which Wine opens as it stands.
    // So does a name ending in a dot or a space, which Wine's conversion drops.
    const auto forbidden = [](wchar_t c) { return c < 0x20 || std::wcschr(L"*?<>|\"", c) != nullptr; };
    if ((windowsPath.size() > 2 && std::any_of(windowsPath.begin() + 2, windowsPath.end(), forbidden)) ||
        HasNameEndingInDotOrSpace(absolute)) {
        const int bytes = static_cast<int>(absolute.size());
        const int length = ::MultiByteToWideChar(CP_UTF8, 0, absolute.data(), bytes, nullptr, 0);
        std::wstring unixPath(static_cast<size_t>(length), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, absolute.data(), bytes, unixPath.data(), length);
        std::replace(unixPath.begin(), unixPath.end(), L'/', L'\\');
        windowsPath = L"\\\\?\\unix" + unixPath;
    }
    return windowsPath;
}

std::string UnixPathFromWindows(const std::wstring& windowsPath)
{
    if (!UnixPathsAvailable() || windowsPath.empty()) return std::string();
    // The long form: Wine would read aux.flac as a device and drop a trailing dot.
    return TakeHeapString(Conversions().toUnix(kx::LongPathForm(windowsPath).c_str()));
}

std::string UnixPathOfEntry(const std::wstring& folder, const std::wstring& name)
{
    std::string path = UnixPathFromWindows(folder);
    if (path.empty()) return path;
    if (path.back() != '/') path.push_back('/');
    // Wine hands such characters over as they are but converts no name that
    // holds one; they are ASCII, so they stand for themselves between the
    // pieces Wine converts.
    const auto plain = [](wchar_t c) { return c < 0x20 || std::wcschr(L"\\/:*?\"<>|", c) != nullptr; };
    // A name Wine converts is converted whole, in the long form that keeps a
    // trailing dot: by pieces, "song.mp3." would become "song.mp3", which
    // Wine finds as SONG.MP3 when that lies beside it.
    if (std::none_of(name.begin(), name.end(), plain)) {
        const std::string converted = UnixPathFromWindows(folder + name);
        const size_t slash = converted.rfind('/');
        if (slash == std::string::npos) return std::string();
        return path + converted.substr(slash + 1);
    }
    size_t start = 0;
    while (start < name.size()) {
        if (plain(name[start])) {
            path.push_back(static_cast<char>(name[start++]));
            continue;
        }
        size_t end = start;
        while (end < name.size() && !plain(name[end])) ++end;
        // Windows path rules drop a piece's trailing dots and spaces (and read
        // "." and ".." as folders): ASCII, so they too stand for themselves.
        size_t kept = end;
        while (kept > start && (name[kept - 1] == L'.' || name[kept - 1] == L' ')) --kept;
        if (kept > start) {
            const std::wstring piece = name.substr(start, kept - start);
            // The piece alone in the folder: its Linux spelling is what follows the folder.
            const std::string converted = UnixPathFromWindows(folder + piece);
            const size_t slash = converted.rfind('/');
            if (slash == std::string::npos) return std::string();
            path += converted.substr(slash + 1);
        }
        for (; kept < end; ++kept) path.push_back(static_cast<char>(name[kept]));
        start = end;
    }
    return path;
}

std::wstring ToUnixPath(const std::wstring& path)
{
    // Wine's form names the Linux path itself, in which a backslash can only be a separator.
    const std::wstring unixForm = L"\\\\?\\unix\\";
    const std::wstring longPrefix = L"\\\\?\\";
    const bool inUnixForm = path.compare(0, unixForm.size(), unixForm) == 0;
    const size_t driveAt = path.compare(0, longPrefix.size(), longPrefix) == 0 ? longPrefix.size() : 0;
    const bool onZ =
        path.size() >= driveAt + 2 && (path[driveAt] == L'Z' || path[driveAt] == L'z') && path[driveAt + 1] == L':';
    if (!inUnixForm && !onZ) return path.substr(driveAt);
    std::wstring unixPath = path.substr(inUnixForm ? unixForm.size() - 1 : driveAt + 2);
    std::replace(unixPath.begin(), unixPath.end(), L'\\', L'/');
    return unixPath.empty() ? L"/" : unixPath;
}

std::wstring FromUnixPath(const std::wstring& unixPath)
{
    std::wstring path = L"Z:" + unixPath;
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    return path;
}
