#include "TraceDisplay.h"
#include <cwctype>
#include <string>
#include "OutputStream.h"
#include "UnixPaths.h"
#include "support/ComException.h"
#include "host/logger/TraceLoggerState.h"

namespace {

// X:\..., or the long form \\?\... (\\?\X:\..., and Wine's \\?\unix\... of the walk).
bool StartsWindowsPath(const std::wstring& text, size_t i) noexcept
{
    if (text.compare(i, 4, L"\\\\?\\") == 0) return true;
    return i + 2 < text.size() && std::iswalpha(text[i]) && text[i + 1] == L':' && text[i + 2] == L'\\' &&
           (i == 0 || !std::iswalnum(text[i - 1]));
}

// The plug-in quotes its paths ("..." or '...'); a path runs to the last such
// quote, since a file name may hold the quote itself, else to the end of the word.
std::wstring WithLinuxPaths(const wchar_t* message)
{
    const std::wstring text(message);
    std::wstring shown;
    size_t i = 0;
    while (i < text.size()) {
        if (!StartsWindowsPath(text, i)) {
            shown.push_back(text[i++]);
            continue;
        }
        const wchar_t quote = i > 0 ? text[i - 1] : L'\0';
        size_t end = quote == L'"' || quote == L'\'' ? text.rfind(quote) : std::wstring::npos;
        if (end == std::wstring::npos || end <= i) end = text.find_first_of(L" \t", i);
        if (end == std::wstring::npos) end = text.size();
        shown += LinuxPathForDisplay(text.substr(i, end - i));
        i = end;
    }
    return shown;
}

} // namespace

std::wstring LinuxPathForDisplay(const std::wstring& windowsPath)
{
    const std::string bytes = UnixPathFromWindows(windowsPath);
    return bytes.empty() ? ToUnixPath(windowsPath) : FromUtf8ForDisplay(bytes);
}

// The logger's state is made on first use, which can run out of memory.
void ShowLinuxPathsInTraces() noexcept
{
    (void)kx::GuardedCall([] {
        TraceLoggerState::Process().SetMessageDisplay(WithLinuxPaths);
        return S_OK;
    });
}

long TraceLevelQueries() noexcept
{
    long queries = 0;
    (void)kx::GuardedCall([&] {
        queries = TraceLoggerState::Process().TraceLevelQueries();
        return S_OK;
    });
    return queries;
}
