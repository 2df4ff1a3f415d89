// Where the data services keep their metadata cache: the Windows path of its
// file, in this environment variable (unset or empty: no cache), read when a
// registry first needs it.
#pragma once
#include <string>

inline constexpr wchar_t kMetaDataCacheVariable[] = L"KXSEARCH_METADATA_CACHE";

// The variable's value; empty when it is unset. Throws std::bad_alloc.
std::wstring MetaDataCachePlace();
