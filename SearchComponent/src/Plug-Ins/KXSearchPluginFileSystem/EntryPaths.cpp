#include "EntryPaths.h"
#include <windows.h>
#include <cwchar>
#include "support/BstrAllocation.h"

namespace {

constexpr std::wstring_view kUnixFormPrefix = L"\\\\?\\unix\\";

kx::UniqueBstr Join(std::wstring_view prefix, std::wstring_view name)
{
    kx::UniqueBstr joined = kx::AllocateBstrOrThrow(nullptr, prefix.size() + name.size());
    prefix.copy(joined.Get(), prefix.size());
    name.copy(joined.Get() + prefix.size(), name.size());
    return joined;
}

} // namespace

bool WindowsPathsCanHold(std::wstring_view name) noexcept
{
    for (const wchar_t c : name) {
        if (c < 0x20 || std::wcschr(L"\\/*?<>|\"", c) != nullptr) return false;
    }
    return true;
}

std::wstring WineUnixForm(const std::wstring& folderPrefix)
{
    using UnixFromDos = char*(CDECL*)(const wchar_t*);
    static const auto toUnix = reinterpret_cast<UnixFromDos>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (toUnix == nullptr) return {};
    const kx::UniqueProcessHeapPtr<char> unixPath(toUnix(folderPrefix.c_str()));
    if (!unixPath) return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, unixPath.Get(), -1, nullptr, 0);
    std::wstring form(kUnixFormPrefix.substr(0, kUnixFormPrefix.size() - 1)); // the Linux path brings the backslash
    const size_t start = form.size();
    if (length > 1) {
        form.resize(start + static_cast<size_t>(length) - 1);
        ::MultiByteToWideChar(CP_UTF8, 0, unixPath.Get(), -1, form.data() + start, length);
    }
    for (size_t i = start; i < form.size(); ++i) {
        if (form[i] == L'/') form[i] = L'\\';
    }
    if (form.back() != L'\\') form.push_back(L'\\');
    return form;
}

kx::UniqueBstr EntryPath(const std::wstring& folderPrefix, const ListedEntry& entry, bool* reachable)
{
    *reachable = true;
    if (WindowsPathsCanHold(entry.name)) return Join(folderPrefix, entry.name);
    // Wine's Linux form takes every name as it stands but a backslash.
    if (entry.name.find(L'\\') == std::wstring_view::npos) {
        const bool inUnixForm = folderPrefix.compare(0, kUnixFormPrefix.size(), kUnixFormPrefix) == 0;
        if (inUnixForm) return Join(folderPrefix, entry.name);
        const std::wstring unixForm = WineUnixForm(folderPrefix);
        if (!unixForm.empty()) return Join(unixForm, entry.name);
    }
    // Wine keeps a control character or a backslash in some short names it
    // makes, and no path may hold one. The Linux form resolves no short name.
    const bool inUnixForm = folderPrefix.compare(0, kUnixFormPrefix.size(), kUnixFormPrefix) == 0;
    if (!inUnixForm && !entry.shortName.empty() && WindowsPathsCanHold(entry.shortName)) {
        return Join(folderPrefix, entry.shortName);
    }
    *reachable = false;
    return Join(folderPrefix, entry.name);
}

std::wstring ShownFolder(const std::wstring& folderPrefix)
{
    const size_t length = folderPrefix.size();
    const bool driveRoot = length >= 2 && folderPrefix[length - 2] == L':';
    return driveRoot ? folderPrefix : folderPrefix.substr(0, length - 1);
}
