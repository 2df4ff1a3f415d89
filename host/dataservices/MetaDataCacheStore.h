// The metadata cache's file: one SQLite database in WAL mode, a row per file
// path (so a changed file replaces its row). Under Wine every file lock is a
// server round trip, so lookups share one read transaction until EndRead, and
// rows are written many to a transaction. Not thread-safe: MetaDataCache
// owns it and calls it under its lock.
#pragma once
#include <cstddef>
#include <string>
#include <vector>
#include "MetaDataCacheKey.h"
#include "MetaDataCacheValue.h"
#include "SqliteHandles.h"

struct MetaDataCacheRow
{
    MetaDataCacheKey key;
    CachedValueBytes value;
};

enum class StoreOutcome
{
    Done,
    Missing,  // Find: no row, or one under another key
    Busy,     // another connection held the lock past the busy timeout: nothing is wrong
    Damaged,  // not a database, damaged, cut short, or this cache's file of another schema
    Foreign,  // a database of another program: never touched
    Unusable, // cannot be opened, read or written (a place that is read-only, a full disk, ...)
};

// The live data of a cache file is kept below this: past it the rows written
// longest ago go, a quarter of them at a time.
inline constexpr size_t kMetaDataCacheLimit = 64u << 20;

class MetaDataCacheStore
{
public:
    explicit MetaDataCacheStore(size_t limit = kMetaDataCacheLimit) noexcept : m_limit(limit) {}

    // Opens the file at path (a Windows path). A missing file is made first
    // beside it and renamed into place, so that concurrent first searches
    // never set up the same file; the one that loses uses the winner's.
    StoreOutcome Open(const std::wstring& path);
    // The value of the row of key.path when its key is key; may throw std::bad_alloc.
    StoreOutcome Find(const MetaDataCacheKey& key, CachedValueBytes& value);
    // Ends the read transaction that Find holds, so that the next sees what others wrote since.
    void EndRead() noexcept;
    // Writes rows in one transaction (all or none), then keeps the file within its limit.
    StoreOutcome Write(const std::vector<MetaDataCacheRow>& rows) noexcept;
    void Close() noexcept;

    // The SQLite result of the last failure, for the warning.
    int LastFailure() const noexcept { return m_lastFailure; }

    // Puts an empty cache in place of the damaged file at path, which nobody
    // may have open: false when that cannot be done (another process has it,
    // or the place is not writable).
    static bool Replace(const std::wstring& path) noexcept;

private:
    StoreOutcome Fail(int result) noexcept;
    StoreOutcome CheckSchema();
    StoreOutcome Prepare();
    StoreOutcome WriteRows(const std::vector<MetaDataCacheRow>& rows) noexcept;
    StoreOutcome KeepWithinLimit() noexcept;
    long long QueryNumber(const char* sql, int& result) noexcept;

    const size_t m_limit;
    kx::UniqueSqliteDatabase m_database; // before the statements: closed after them
    kx::UniqueSqliteStatement m_find;
    kx::UniqueSqliteStatement m_insert;
    bool m_inRead = false;
    int m_lastFailure = 0;
};
