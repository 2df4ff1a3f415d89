#include "MetaDataCache.h"
#include <windows.h>
#include <algorithm>
#include <cstring>
#include "DataServicesTrace.h"

namespace {

// Rows written in one transaction: a batch costs about as much to commit as one row.
constexpr size_t kRowsPerWrite = 256;
// Lookups made in one read transaction before it is renewed, so that a long
// search sees what others wrote and does not hold back their checkpoints.
constexpr unsigned kLookupsPerRead = 1024;
// File systems keep coarse times (ext4 a few milliseconds, FAT two seconds): a
// file changed this recently might change again with every part of its key
// left as it is, so it is read again next time instead of kept.
constexpr long long kSettledTicks = 2 * 10'000'000;

bool Settled(const KXDSListedFile& listed) noexcept
{
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    return std::max(FileTimeTicks(listed.changeTime), FileTimeTicks(listed.lastWrite)) <=
           FileTimeTicks(now) - kSettledTicks;
}

// The variable's value; empty when it is unset. Throws std::bad_alloc.
std::wstring CachePlace()
{
    std::wstring place(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetEnvironmentVariableW(kMetaDataCacheVariable, place.data(), static_cast<DWORD>(place.size()));
        if (length < place.size()) {
            place.resize(length);
            return place;
        }
        place.resize(length);
    }
}

// What SQLite said, for the warning.
std::wstring DetailOf(StoreOutcome outcome, int failure)
{
    if (outcome == StoreOutcome::Foreign) return L"its application id is not the cache's";
    if (failure == 0) return L"it is empty, or of another version";
    const char* text = ::sqlite3_errstr(failure);
    return L"SQLite error " + std::to_wstring(failure) + L": " + std::wstring(text, text + std::strlen(text));
}

} // namespace

MetaDataCache::~MetaDataCache()
{
    const kx::SlimLockGuard guard(m_lock);
    WritePending();
    m_store.Close();
}

bool MetaDataCache::InUse() noexcept
{
    const kx::SlimLockGuard guard(m_lock);
    return m_state != State::Off;
}

bool MetaDataCache::EnsureOpen()
{
    if (m_state != State::Unopened) return m_state == State::Open;
    m_path = CachePlace();
    if (m_path.empty()) {
        m_state = State::Off;
        return false;
    }
    const StoreOutcome opened = m_store.Open(m_path);
    if (opened != StoreOutcome::Done) {
        TurnOff(opened);
        return false;
    }
    m_state = State::Open;
    return true;
}

bool MetaDataCache::Find(const MetaDataCacheKey& key, MetaDataPropertyRecords& records, std::wstring& formatName,
                         bool& hasFormatName)
{
    const kx::SlimLockGuard guard(m_lock);
    if (!EnsureOpen()) return false;
    if (++m_lookupsInRead > kLookupsPerRead) {
        m_store.EndRead();
        m_lookupsInRead = 1;
    }
    CachedValueBytes value;
    const StoreOutcome found = m_store.Find(key, value);
    if (found == StoreOutcome::Missing || found == StoreOutcome::Busy) return false;
    if (found != StoreOutcome::Done) {
        TurnOff(found);
        return false;
    }
    // A value that does not decode is read again, and the read replaces it.
    return DecodeCachedValue(DigestOf(key), value.data(), value.size(), records, formatName, hasFormatName);
}

void MetaDataCache::Keep(const MetaDataCacheKey& key, const MetaDataPropertyRecords& records, const wchar_t* formatName)
{
    // A tag field asked for during the read may or may not be among the records.
    if (!Settled(key.listed) || ReadersIdentity() != key.readers) return;
    MetaDataCacheRow row{key, EncodeCachedValue(DigestOf(key), records, formatName)};
    const kx::SlimLockGuard guard(m_lock);
    if (m_state != State::Open) return;
    m_pending.push_back(std::move(row));
    if (m_pending.size() >= kRowsPerWrite) WritePending();
}

void MetaDataCache::WritePending() noexcept
{
    if (m_state != State::Open || m_pending.empty()) return;
    const StoreOutcome written = m_store.Write(m_pending);
    m_pending.clear();
    m_lookupsInRead = 0;
    // A batch that waited too long for another search's write is dropped: its files are read again next time.
    if (written != StoreOutcome::Done && written != StoreOutcome::Busy) TurnOff(written);
}

void MetaDataCache::TurnOff(StoreOutcome outcome) noexcept
{
    m_state = State::Off;
    m_pending.clear();
    const int failure = m_store.LastFailure();
    m_store.Close();
    if (outcome == StoreOutcome::Busy) return;
    try {
        const std::wstring detail = DetailOf(outcome, failure);
        MetaDataCacheTrouble trouble = MetaDataCacheTrouble::Unusable;
        if (outcome == StoreOutcome::Foreign) trouble = MetaDataCacheTrouble::Foreign;
        if (outcome == StoreOutcome::Damaged) {
            trouble =
                MetaDataCacheStore::Replace(m_path) ? MetaDataCacheTrouble::Replaced : MetaDataCacheTrouble::Damaged;
        }
        TraceMetaDataCacheNotUsed(m_path.c_str(), trouble, detail.c_str());
    } catch (...) {}
}
