// A set of paths that the search's threads add to, for what kxsearch names or
// counts once per file however often the file comes up.
#pragma once
#include <cstddef>
#include <set>
#include <string>
#include "support/CriticalSection.h"

class PathSet
{
public:
    PathSet() noexcept { (void)m_lock.Init(); }
    // Whether path is new, remembering it; true without remembering when the lock could not be made.
    bool Add(const std::wstring& path)
    {
        if (!m_lock.IsInitialized()) return true;
        kx::CriticalSectionGuard guard(m_lock);
        return m_paths.insert(path).second;
    }
    size_t Count()
    {
        if (!m_lock.IsInitialized()) return 0;
        kx::CriticalSectionGuard guard(m_lock);
        return m_paths.size();
    }

private:
    kx::CriticalSection m_lock;
    std::set<std::wstring> m_paths;
};
