/*
 * Decides whether a result is kept, from its names and, for the type test, from its file
 * attributes. ResultFilter::Keeps runs its tests in turn, extensions, globs, excludes and type,
 * and the first that fails drops the result; among several extensions or several globs one match
 * is enough. GlobMatches serves both the globs and the excludes. Keeps changes no member, so one
 * filter serves all results.
 */
#include "ResultFilter.h"
#include <windows.h>
#include <cwctype>
#include <utility>
#include "KXSearchPluginFileSystemSettings.h"
#include "support/LongPathForm.h"

namespace {

wchar_t Folded(wchar_t c)
{
    return static_cast<wchar_t>(std::towlower(c));
}

// The set at glob[at] ('[' ... ']') against c; the index after it, or npos when it does not close.
size_t MatchSet(const std::wstring& glob, size_t at, wchar_t c, bool* matched)
{
    size_t i = at + 1;
    const bool negated = i < glob.size() && (glob[i] == L'!' || glob[i] == L'^');
    if (negated) ++i;
    bool found = false;
    // A ']' in first place, also after the negation, is a member of the set and not its end: []a]
    // matches ']' or 'a'.
    for (bool first = true; i < glob.size() && (first || glob[i] != L']'); first = false, ++i) {
        // A '-' makes a range only between two characters; in [a-] it stands for itself. The ends
        // are folded here because c arrives folded.
        if (i + 2 < glob.size() && glob[i + 1] == L'-' && glob[i + 2] != L']') {
            found = found || (Folded(glob[i]) <= c && c <= Folded(glob[i + 2]));
            i += 2;
            continue;
        }
        found = found || Folded(glob[i]) == c;
    }
    if (i >= glob.size()) return std::wstring::npos;
    *matched = found != negated;
    return i + 1;
}

bool EndsWithFolded(const std::wstring& text, const std::wstring& end)
{
    if (end.size() > text.size()) return false;
    for (size_t i = 0; i < end.size(); ++i) {
        if (Folded(text[text.size() - end.size() + i]) != Folded(end[i])) return false;
    }
    return true;
}

// The names from the walked folder that holds path down to path's own name.
std::vector<std::wstring> NamesBelow(const std::vector<std::wstring>& folders, const std::wstring& path)
{
    // Where walked folders are nested, the longest one wins: with C:\a and C:\a\b, the path
    // C:\a\b\c.txt gives only c.txt. If no folder holds the path, start stays 0 and every part of
    // the path counts.
    size_t start = 0;
    for (const std::wstring& folder : folders) {
        if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
            (path[folder.size()] == L'\\' || folder.back() == L'\\')) {
            start = std::max(start, folder.size());
        }
    }
    std::vector<std::wstring> names;
    for (size_t at = start; at < path.size();) {
        const size_t end = std::min(path.find(L'\\', at), path.size());
        // Skips the empty name before the separator at start, and those between doubled
        // separators.
        if (end > at) names.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

} // namespace

bool GlobMatches(const std::wstring& glob, const std::wstring& text)
{
    // Backtracking over the last star only: linear enough for file names.
    size_t g = 0;
    size_t t = 0;
    size_t starAt = std::wstring::npos;
    size_t starText = 0;
    while (t < text.size()) {
        const wchar_t c = Folded(text[t]);
        bool matched = false;
        size_t next = g + 1;
        if (g < glob.size() && glob[g] == L'*') {
            // The star takes nothing at first. Its place is remembered so that a later mismatch
            // can come back and give it one more character.
            starAt = g++;
            starText = t;
            continue;
        }
        if (g < glob.size() && glob[g] == L'[') {
            next = MatchSet(glob, g, c, &matched);
            // A set that does not close is no set: its '[' stands for itself, so a[b matches the
            // text a[b.
            if (next == std::wstring::npos) matched = Folded(glob[g]) == c, next = g + 1;
        } else if (g < glob.size()) {
            matched = glob[g] == L'?' || Folded(glob[g]) == c;
        }
        if (matched) {
            g = next;
            ++t;
            continue;
        }
        if (starAt == std::wstring::npos) return false;
        // Back to just after the star, which now takes one character more. For *.txt against
        // a.b.txt it grows from nothing to a, a. and a.b, and then .txt matches to the end.
        g = starAt + 1;
        t = ++starText;
    }
    while (g < glob.size() && glob[g] == L'*') ++g;
    return g == glob.size();
}

ResultFilter::ResultFilter(const CommandLineOptions& options, std::vector<std::wstring> walkedFolders)
    : m_extensions(options.extensions), m_globs(options.globs), m_excludes(options.excludes),
      m_fullPath(options.fullPath), m_type(options.type),
      m_foldersReported((options.WalkFlags() & FolderFlagIncludeFolders) != 0), m_folders(std::move(walkedFolders))
{
    // The dot in front makes ts keep a.ts but not cats.
    for (std::wstring& extension : m_extensions) extension = L"." + extension;
}

bool ResultFilter::Active() const noexcept
{
    // A type counts only when folders are among the results. The early return in Keeps makes the
    // same test, so the two have to change together.
    return !m_extensions.empty() || !m_globs.empty() || !m_excludes.empty() ||
           (m_type != EntryType::Any && m_foldersReported);
}

bool ResultFilter::Keeps(const std::wstring& windowsPath, const std::wstring& name, const std::wstring& shownPath) const
{
    if (!m_extensions.empty()) {
        bool ends = false;
        for (const std::wstring& extension : m_extensions) ends = ends || EndsWithFolded(name, extension);
        if (!ends) return false;
    }
    if (!m_globs.empty()) {
        bool matches = false;
        for (const std::wstring& glob : m_globs) matches = matches || GlobMatches(glob, m_fullPath ? shownPath : name);
        if (!matches) return false;
    }
    if (!m_excludes.empty()) {
        // The folders on the way are tested as well as the result's own name, so excluding build
        // drops everything under a folder of that name. The walked folder's own name is not
        // tested.
        for (const std::wstring& below : NamesBelow(m_folders, windowsPath)) {
            for (const std::wstring& exclude : m_excludes) {
                if (GlobMatches(exclude, below)) return false;
            }
        }
    }
    if (m_type == EntryType::Any || !m_foldersReported) return true;
    // Folders are reported only with -d or -t d: then each result's kind is looked up.
    const DWORD attributes = ::GetFileAttributesW(kx::LongPathForm(windowsPath).c_str());
    // A path whose attributes cannot be read counts as no folder: it is dropped when folders are
    // asked for and kept otherwise.
    const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return folder == (m_type == EntryType::Folder);
}
