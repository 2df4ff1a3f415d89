// Where the data services keep their metadata cache: the Windows path of its
// file, in this environment variable (unset or empty: no cache), read when a
// registry first needs it.
#pragma once
#include <string>

inline constexpr wchar_t kMetaDataCacheVariable[] = L"KXSEARCH_METADATA_CACHE";

// What lives beside the file, named after it: SQLite's write-ahead log and its
// index, and the file a new cache is made in (FILE.PROCESS.N.new) before it
// is renamed to FILE.
inline constexpr wchar_t kMetaDataCacheLogSuffix[] = L"-wal";
inline constexpr wchar_t kMetaDataCacheLogIndexSuffix[] = L"-shm";
inline constexpr wchar_t kMetaDataCacheNewSuffix[] = L".new";

// The variable's value; empty when it is unset. Throws std::bad_alloc.
std::wstring MetaDataCachePlace();
