// Where the data services keep their metadata cache: the Windows path of its
// file, in this environment variable (unset or empty: no cache).
#pragma once

inline constexpr wchar_t kMetaDataCacheVariable[] = L"KXSEARCH_METADATA_CACHE";
