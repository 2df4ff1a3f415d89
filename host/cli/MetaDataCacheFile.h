// The metadata cache as kxsearch meets it: the file the data services keep it
// in (KXSEARCH_METADATA_CACHE, set by scripts/kxsearch), left unused by
// --no-cache, emptied by --clear-cache, and the data services' word when a
// search cannot use it.
#pragma once
#include "SearchSession.h"

// The data services of this process then find no cache to use or fill.
void DoWithoutMetaDataCache() noexcept;

// Deletes the cache file and what SQLite keeps beside it; refused while
// another search has it open. Says what it did, on the output it belongs to.
ExitStatus ClearMetaDataCache(bool unixPaths);

// Shows the data services' record that the cache is not used (their
// MetaDataCacheNotUsed) on standard error, the file as a Linux path if unixPaths.
void ShowMetaDataCacheWarning(const wchar_t* message, bool unixPaths) noexcept;
