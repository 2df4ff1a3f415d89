#include "FolderList.h"
#include "support/HResult.h"

HRESULT FolderEntries::CopyFrom(const FolderEntries& other) noexcept
{
    if (&other == this) return S_OK;
    Clear();
    try {
        m_entries.reserve(other.Count());
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    for (const FolderEntry& entry : other) {
        kx::UniqueBstr path;
        if (entry.path) {
            path.Reset(::SysAllocStringLen(entry.path.Get(), ::SysStringLen(entry.path.Get())));
            if (!path) {
                Clear();
                return E_OUTOFMEMORY;
            }
        }
        m_entries.push_back({std::move(path), entry.flags}); // reserved: cannot throw
    }
    return S_OK;
}

HRESULT FolderEntries::Append(kx::UniqueBstr path, long flags) noexcept
{
    try {
        m_entries.push_back({std::move(path), flags});
    } catch (...) {
        return E_OUTOFMEMORY; // path was moved into nothing: it is freed on the way out
    }
    return S_OK;
}

void FolderEntries::RemoveAt(size_t index) noexcept
{
    m_entries.erase(m_entries.begin() + static_cast<ptrdiff_t>(index));
}

void FolderEntries::Clear() noexcept
{
    m_entries.clear();
}

bool FolderList::IsValidIndex(long index) const noexcept
{
    return index >= 0 && static_cast<size_t>(index) < m_entries.Count();
}

HRESULT FolderList::AddFolder(BSTR path, long flags) noexcept
{
    kx::CriticalSectionGuard guard(m_lock);
    RETURN_HR_IF_NULL(E_INVALIDARG, path);
    // Up to the first NUL: an embedded NUL ends the stored path.
    kx::UniqueBstr copy(::SysAllocString(path));
    RETURN_IF_NULL_ALLOC(copy.Get());
    return m_entries.Append(std::move(copy), flags);
}

HRESULT FolderList::GetFolderCount(long* count) noexcept
{
    kx::CriticalSectionGuard guard(m_lock);
    RETURN_HR_IF_NULL(E_POINTER, count);
    *count = static_cast<long>(m_entries.Count());
    return S_OK;
}

HRESULT FolderList::GetFolderPath(long index, BSTR* path) noexcept
{
    kx::CriticalSectionGuard guard(m_lock);
    RETURN_HR_IF_NULL(E_POINTER, path);
    *path = nullptr;
    RETURN_HR_IF(E_INVALIDARG, !IsValidIndex(index));
    const BSTR stored = m_entries[static_cast<size_t>(index)].path.Get();
    *path = ::SysAllocStringLen(stored, ::SysStringLen(stored));
    RETURN_IF_NULL_ALLOC(*path);
    return S_OK;
}

HRESULT FolderList::GetFolderFlags(long index, long* flags) noexcept
{
    kx::CriticalSectionGuard guard(m_lock);
    RETURN_HR_IF_NULL(E_POINTER, flags);
    *flags = 0;
    RETURN_HR_IF(E_INVALIDARG, !IsValidIndex(index));
    *flags = m_entries[static_cast<size_t>(index)].flags;
    return S_OK;
}

HRESULT FolderList::RemoveFolder(long index) noexcept
{
    kx::CriticalSectionGuard guard(m_lock);
    RETURN_HR_IF(E_INVALIDARG, !IsValidIndex(index));
    m_entries.RemoveAt(static_cast<size_t>(index));
    return S_OK;
}

HRESULT FolderList::CopyTo(FolderEntries& copy) const noexcept
{
    kx::CriticalSectionGuard guard(m_lock);
    return copy.CopyFrom(m_entries);
}
