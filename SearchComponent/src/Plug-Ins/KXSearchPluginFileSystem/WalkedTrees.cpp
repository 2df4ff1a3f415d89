#include "WalkedTrees.h"

namespace {

bool StartsWith(const std::wstring& text, const std::wstring& start)
{
    return text.compare(0, start.size(), start) == 0;
}

} // namespace

std::wstring FinalFolderPath(HANDLE folder)
{
    std::wstring finalPath(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(folder, finalPath.data(),
                                                         static_cast<DWORD>(finalPath.size()), 0);
        if (length == 0) return {};
        // Too small a buffer: the answer is the size needed, the NUL included.
        const bool fits = length < finalPath.size();
        finalPath.resize(length);
        if (fits) break;
    }
    if (finalPath.back() != L'\\') finalPath.push_back(L'\\');
    return finalPath;
}

WalkedTrees::WalkedTrees(std::wstring rootFinalPath)
{
    m_roots.insert(std::move(rootFinalPath));
}

bool WalkedTrees::Follow(const std::wstring& target, const std::wstring& holder)
{
    if (StartsWith(holder, target) || LiesInATree(target)) return false;
    m_roots.insert(target);
    m_followedALink = true;
    return true;
}

bool WalkedTrees::MayEnter(const std::wstring& finalPath) const
{
    return !m_followedALink || m_roots.count(finalPath) == 0;
}

bool WalkedTrees::LiesInATree(const std::wstring& finalPath) const
{
    for (size_t end = finalPath.find(L'\\'); end != std::wstring::npos; end = finalPath.find(L'\\', end + 1)) {
        if (m_roots.count(finalPath.substr(0, end + 1)) != 0) return true;
    }
    return false;
}
