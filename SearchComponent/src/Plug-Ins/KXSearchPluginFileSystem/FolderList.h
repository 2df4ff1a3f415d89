// The folders a query walks, each with its walk flags. The query source owns
// one list and serves its settings interface from it; every query handle
// takes a private copy when it is created.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <vector>
#include "KXSearchPluginFileSystemSettings.h"
#include "support/CriticalSection.h"
#include "support/UniqueResource.h"

struct FolderEntry
{
    kx::UniqueBstr path;
    long flags; // the walk flags (FolderFlags, KXSearchPluginFileSystemSettings.idl)
};
// The entry is a path and a flags word: the holder keeps the BSTR's size.
static_assert(sizeof(kx::UniqueBstr) == sizeof(BSTR));

// An ordered sequence of entries that owns every path. No lock: a handle's
// private copy is read only by its own worker.
class FolderEntries
{
public:
    FolderEntries() noexcept = default;
    FolderEntries(const FolderEntries&) = delete;
    FolderEntries& operator=(const FolderEntries&) = delete;
    ~FolderEntries() = default;

    // Replaces the content with a copy of other, every path a new BSTR of
    // the same length. Leaves the list empty when a copy fails.
    HRESULT CopyFrom(const FolderEntries& other) noexcept;
    // Takes ownership of path, also when the append fails (then it is freed).
    HRESULT Append(kx::UniqueBstr path, long flags) noexcept;
    void RemoveAt(size_t index) noexcept;
    void Clear() noexcept;

    size_t Count() const noexcept { return m_entries.size(); }
    const FolderEntry& operator[](size_t index) const noexcept { return m_entries[index]; }
    const FolderEntry* begin() const noexcept { return m_entries.data(); }
    const FolderEntry* end() const noexcept { return m_entries.data() + m_entries.size(); }

private:
    std::vector<FolderEntry> m_entries;
};

// The source's list: every operation runs under the list's lock.
class FolderList
{
public:
    // The lock is initialised here; Init reports (and retries) a failure of it.
    FolderList() noexcept { m_lock.Init(); }
    FolderList(const FolderList&) = delete;
    FolderList& operator=(const FolderList&) = delete;

    HRESULT Init() noexcept { return m_lock.Init(); }

    HRESULT AddFolder(BSTR path, long flags) noexcept;
    HRESULT GetFolderCount(long* count) noexcept;
    HRESULT GetFolderPath(long index, BSTR* path) noexcept;
    HRESULT GetFolderFlags(long index, long* flags) noexcept;
    HRESULT RemoveFolder(long index) noexcept;

    // Recursive: the source holds it around a handle's creation, during
    // which the handle copies the entries.
    kx::CriticalSection& Lock() const noexcept { return m_lock; }
    // Copies every entry under the lock.
    HRESULT CopyTo(FolderEntries& copy) const noexcept;
    // Read the entries only while holding Lock().
    const FolderEntries& Entries() const noexcept { return m_entries; }

private:
    bool IsValidIndex(long index) const noexcept;

    mutable kx::CriticalSection m_lock;
    FolderEntries m_entries;
};
