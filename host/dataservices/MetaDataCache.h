// The metadata cache of one registry object: the records a read made of a
// file, kept in the file KXSEARCH_METADATA_CACHE names (a Windows path; unset
// or empty: no cache), and given back while the file is as listed. Never a
// different answer: a value is found only under an equal key and decodes only
// whole, and a read that failed, traced anything, or read a file changed too
// recently to tell from a later change, is not kept.
//
// Threads: the registry's ReadMetaData is called by the worker of its query
// handle's run (a stopped run's worker may still end while the next starts),
// by a refinement's handle through a registry of its own, by kxsearch's result
// reader, and by tests from several threads at once. This object owns all of
// the cache's state, and every thread reaches it only under its one lock. Its
// state moves only so:
//   Unopened -> Open   the first lookup, once the file opens and is this cache's
//   Unopened -> Off    no place is set, or the file cannot be used (one warning;
//                      none when another search held it past the busy timeout)
//   Open -> Off        a fault while reading or writing (one warning)
// Off is final: the rest of the registry's reads go without the cache. A
// damaged file is replaced by an empty one once nobody has it open.
#pragma once
#include <string>
#include <vector>
#include "MetaDataCacheStore.h"
#include "MetaDataPropertyRecord.h"
#include "support/SlimLock.h"

// The place of the cache file, read when a registry first needs it.
inline constexpr wchar_t kMetaDataCacheVariable[] = L"KXSEARCH_METADATA_CACHE";

class MetaDataCache
{
public:
    MetaDataCache() noexcept = default;
    // Writes what is not written yet.
    ~MetaDataCache();
    MetaDataCache(const MetaDataCache&) = delete;
    MetaDataCache& operator=(const MetaDataCache&) = delete;

    // Whether the cache may be asked: false once it is off.
    bool InUse() noexcept;
    // The records and format name kept under key (the name not found: no
    // format); false when none are. Throws std::bad_alloc.
    bool Find(const MetaDataCacheKey& key, MetaDataPropertyRecords& records, std::wstring& formatName,
              bool& hasFormatName);
    // Keeps what a read made of the file of key, before the records are stored
    // away. Throws std::bad_alloc.
    void Keep(const MetaDataCacheKey& key, const MetaDataPropertyRecords& records, const wchar_t* formatName);

private:
    enum class State
    {
        Unopened,
        Open,
        Off,
    };

    // Each is called under m_lock.
    bool EnsureOpen();
    void TurnOff(StoreOutcome outcome) noexcept;
    void WritePending() noexcept;

    kx::SlimLock m_lock;
    State m_state = State::Unopened;
    std::wstring m_path;
    MetaDataCacheStore m_store;
    std::vector<MetaDataCacheRow> m_pending;
    unsigned m_lookupsInRead = 0;
};
