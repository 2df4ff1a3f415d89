#include "MetaDataCacheStore.h"
#include <windows.h>
#include <atomic>
#include <cstring>
#include "MetaDataCachePlace.h"

namespace {

// "KXMC": what tells this cache's file from another program's database.
constexpr int kApplicationId = 0x4B584D43;
// Raised with any change of the table below.
constexpr int kSchemaVersion = 1;
// A batch of rows takes milliseconds to write, so a longer wait means a stuck writer.
constexpr int kBusyTimeoutMilliseconds = 2000;

// WAL lets searches read while one writes; it is set once, here, and kept in the file.
constexpr char kSchema[] = "PRAGMA journal_mode=WAL;"
                           "PRAGMA application_id=1264078147;"
                           "PRAGMA user_version=1;"
                           "CREATE TABLE entries(path BLOB PRIMARY KEY NOT NULL, size INTEGER NOT NULL, "
                           "lastWrite INTEGER NOT NULL, changeTime INTEGER NOT NULL, fileId INTEGER NOT NULL, "
                           "readers INTEGER NOT NULL, value BLOB NOT NULL);";
static_assert(kApplicationId == 1264078147 && kSchemaVersion == 1, "kSchema spells both");

constexpr char kFind[] = "SELECT size, lastWrite, changeTime, fileId, readers, value FROM entries WHERE path = ?1";
constexpr char kInsert[] = "INSERT OR REPLACE INTO entries(path, size, lastWrite, changeTime, fileId, readers, value) "
                           "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)";
// A row replaced gets the next rowid, so the lowest rowids are the rows written longest ago.
constexpr char kEvictOldestQuarter[] = "DELETE FROM entries WHERE rowid <= (SELECT rowid FROM entries ORDER BY rowid "
                                       "LIMIT 1 OFFSET (SELECT count(*) / 4 FROM entries))";

// Throws std::bad_alloc.
std::string Utf8Of(const std::wstring& text)
{
    const int bytes =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

// A statement is reset when its step is done with, whatever the way out.
class StatementReset
{
public:
    explicit StatementReset(sqlite3_stmt* statement) noexcept : m_statement(statement) {}
    ~StatementReset() { ::sqlite3_reset(m_statement); }
    StatementReset(const StatementReset&) = delete;
    StatementReset& operator=(const StatementReset&) = delete;

private:
    sqlite3_stmt* m_statement;
};

bool RemoveIfPresent(const std::wstring& path) noexcept
{
    if (::DeleteFileW(path.c_str())) return true;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// An empty cache made in a file of its own beside path and renamed to path
// (over it only when replace): nobody ever sees it half set up. A journal
// left by an earlier file must not be taken over by the new one, and one that
// cannot be removed is open in another search, which keeps its file. Throws std::bad_alloc.
bool PutEmptyCache(const std::wstring& path, bool replace)
{
    if (!RemoveIfPresent(path + kMetaDataCacheLogSuffix) || !RemoveIfPresent(path + kMetaDataCacheLogIndexSuffix))
        return false;
    static std::atomic<unsigned> made{0};
    const std::wstring temporary = path + L"." + std::to_wstring(::GetCurrentProcessId()) + L"." +
                                   std::to_wstring(++made) + kMetaDataCacheNewSuffix;
    bool ready = false;
    {
        kx::UniqueSqliteDatabase database;
        ready =
            ::sqlite3_open_v2(Utf8Of(temporary).c_str(), database.Receive(),
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
            ::sqlite3_exec(database.Get(), kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Its last connection closed, its WAL is in it; nothing of it may stay beside it.
    RemoveIfPresent(temporary + kMetaDataCacheLogSuffix);
    RemoveIfPresent(temporary + kMetaDataCacheLogIndexSuffix);
    if (ready && ::MoveFileExW(temporary.c_str(), path.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)) return true;
    RemoveIfPresent(temporary);
    return false;
}

} // namespace

StoreOutcome MetaDataCacheStore::Fail(int result) noexcept
{
    m_lastFailure = result;
    switch (result & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return StoreOutcome::Busy;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return StoreOutcome::Damaged;
    default: return StoreOutcome::Unusable;
    }
}

long long MetaDataCacheStore::QueryNumber(const char* sql, int& result) noexcept
{
    if (result != SQLITE_OK) return 0;
    kx::UniqueSqliteStatement statement;
    result = ::sqlite3_prepare_v2(m_database.Get(), sql, -1, statement.Receive(), nullptr);
    if (result != SQLITE_OK) return 0;
    result = ::sqlite3_step(statement.Get());
    if (result != SQLITE_ROW) return 0;
    result = SQLITE_OK;
    return ::sqlite3_column_int64(statement.Get(), 0);
}

StoreOutcome MetaDataCacheStore::Open(const std::wstring& path)
{
    Close();
    // A loser of the race to make it finds the winner's file.
    if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) PutEmptyCache(path, false);
    int result = ::sqlite3_open_v2(Utf8Of(path).c_str(), m_database.Receive(),
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (result != SQLITE_OK) return Fail(result);
    ::sqlite3_busy_timeout(m_database.Get(), kBusyTimeoutMilliseconds);
    // Reads go through a mapping: the page cache would make every page a ReadFile.
    const std::string settings =
        "PRAGMA synchronous=NORMAL; PRAGMA mmap_size=" + std::to_string(m_limit + m_limit / 4) + ";";
    result = ::sqlite3_exec(m_database.Get(), settings.c_str(), nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) return Fail(result);
    if (::sqlite3_db_readonly(m_database.Get(), "main") == 1) return Fail(SQLITE_READONLY);
    const StoreOutcome schema = CheckSchema();
    return schema == StoreOutcome::Done ? Prepare() : schema;
}

StoreOutcome MetaDataCacheStore::CheckSchema()
{
    int result = SQLITE_OK;
    const long long pages = QueryNumber("PRAGMA page_count", result);
    const long long application = QueryNumber("PRAGMA application_id", result);
    const long long version = QueryNumber("PRAGMA user_version", result);
    if (result != SQLITE_OK) return Fail(result);
    m_lastFailure = 0;
    // An empty file is one cut short.
    if (pages == 0) return StoreOutcome::Damaged;
    if (application != kApplicationId) return StoreOutcome::Foreign;
    return version == kSchemaVersion ? StoreOutcome::Done : StoreOutcome::Damaged;
}

StoreOutcome MetaDataCacheStore::Prepare()
{
    int result =
        ::sqlite3_prepare_v3(m_database.Get(), kFind, -1, SQLITE_PREPARE_PERSISTENT, m_find.Receive(), nullptr);
    if (result == SQLITE_OK) {
        result =
            ::sqlite3_prepare_v3(m_database.Get(), kInsert, -1, SQLITE_PREPARE_PERSISTENT, m_insert.Receive(), nullptr);
    }
    if (result == SQLITE_OK) return StoreOutcome::Done;
    // Its own version number with another table.
    if (result == SQLITE_ERROR) {
        m_lastFailure = 0;
        return StoreOutcome::Damaged;
    }
    return Fail(result);
}

StoreOutcome MetaDataCacheStore::Find(const MetaDataCacheKey& key, CachedValueBytes& value)
{
    if (!m_inRead) {
        const int begun = ::sqlite3_exec(m_database.Get(), "BEGIN", nullptr, nullptr, nullptr);
        if (begun != SQLITE_OK) return Fail(begun);
        m_inRead = true;
    }
    sqlite3_stmt* find = m_find.Get();
    const StatementReset reset(find);
    ::sqlite3_bind_blob(find, 1, key.path.data(), static_cast<int>(key.path.size() * sizeof(wchar_t)), SQLITE_STATIC);
    const int result = ::sqlite3_step(find);
    if (result == SQLITE_DONE) return StoreOutcome::Missing;
    if (result != SQLITE_ROW) return Fail(result);
    const bool sameKey = ::sqlite3_column_int64(find, 0) == key.listed.size &&
                         ::sqlite3_column_int64(find, 1) == FileTimeTicks(key.listed.lastWrite) &&
                         ::sqlite3_column_int64(find, 2) == FileTimeTicks(key.listed.changeTime) &&
                         ::sqlite3_column_int64(find, 3) == key.listed.fileId &&
                         ::sqlite3_column_int64(find, 4) == static_cast<long long>(key.readers);
    if (!sameKey) return StoreOutcome::Missing;
    const auto* bytes = static_cast<const uint8_t*>(::sqlite3_column_blob(find, 5));
    value.assign(bytes, bytes + ::sqlite3_column_bytes(find, 5));
    return StoreOutcome::Done;
}

void MetaDataCacheStore::EndRead() noexcept
{
    if (!m_inRead) return;
    m_inRead = false;
    if (::sqlite3_get_autocommit(m_database.Get()) == 0) {
        ::sqlite3_exec(m_database.Get(), "COMMIT", nullptr, nullptr, nullptr);
    }
}

StoreOutcome MetaDataCacheStore::Write(const std::vector<MetaDataCacheRow>& rows) noexcept
{
    EndRead();
    // The write lock at once: a transaction that reads first could not take it later without a deadlock.
    const int begun = ::sqlite3_exec(m_database.Get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (begun != SQLITE_OK) return Fail(begun);
    StoreOutcome outcome = WriteRows(rows);
    if (outcome == StoreOutcome::Done) outcome = KeepWithinLimit();
    if (outcome == StoreOutcome::Done) {
        const int committed = ::sqlite3_exec(m_database.Get(), "COMMIT", nullptr, nullptr, nullptr);
        if (committed != SQLITE_OK) outcome = Fail(committed);
    }
    // A failed statement may have ended the transaction already.
    if (outcome != StoreOutcome::Done && ::sqlite3_get_autocommit(m_database.Get()) == 0) {
        ::sqlite3_exec(m_database.Get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return outcome;
}

StoreOutcome MetaDataCacheStore::WriteRows(const std::vector<MetaDataCacheRow>& rows) noexcept
{
    sqlite3_stmt* insert = m_insert.Get();
    for (const MetaDataCacheRow& row : rows) {
        const StatementReset reset(insert);
        const MetaDataCacheKey& key = row.key;
        ::sqlite3_bind_blob(insert, 1, key.path.data(), static_cast<int>(key.path.size() * sizeof(wchar_t)),
                            SQLITE_STATIC);
        ::sqlite3_bind_int64(insert, 2, key.listed.size);
        ::sqlite3_bind_int64(insert, 3, FileTimeTicks(key.listed.lastWrite));
        ::sqlite3_bind_int64(insert, 4, FileTimeTicks(key.listed.changeTime));
        ::sqlite3_bind_int64(insert, 5, key.listed.fileId);
        ::sqlite3_bind_int64(insert, 6, static_cast<long long>(key.readers));
        ::sqlite3_bind_blob(insert, 7, row.value.data(), static_cast<int>(row.value.size()), SQLITE_STATIC);
        const int result = ::sqlite3_step(insert);
        if (result != SQLITE_DONE) return Fail(result);
    }
    return StoreOutcome::Done;
}

StoreOutcome MetaDataCacheStore::KeepWithinLimit() noexcept
{
    int result = SQLITE_OK;
    const long long pages = QueryNumber("PRAGMA page_count", result);
    const long long unused = QueryNumber("PRAGMA freelist_count", result);
    const long long pageSize = QueryNumber("PRAGMA page_size", result);
    if (result != SQLITE_OK) return Fail(result);
    // Freed pages are used again, so the file stays near the limit without a vacuum.
    if ((pages - unused) * pageSize <= static_cast<long long>(m_limit)) return StoreOutcome::Done;
    result = ::sqlite3_exec(m_database.Get(), kEvictOldestQuarter, nullptr, nullptr, nullptr);
    return result == SQLITE_OK ? StoreOutcome::Done : Fail(result);
}

void MetaDataCacheStore::Close() noexcept
{
    EndRead();
    m_find.Reset();
    m_insert.Reset();
    m_database.Reset();
}

bool MetaDataCacheStore::Replace(const std::wstring& path) noexcept
{
    try {
        return PutEmptyCache(path, true);
    } catch (...) {
        return false;
    }
}
