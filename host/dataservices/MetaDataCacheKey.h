// What a cached value is kept under: the file's path as its stream names it,
// what the folder's listing said of the file (its id, size, last write and
// change time: a tag edit that restores the write time still moves the change
// time), and the readers' identity. A row answers only a key equal in all.
#pragma once
#include <cstdint>
#include <string>
#include "KXDataServices.h"

struct MetaDataCacheKey
{
    std::wstring path;
    KXDSListedFile listed{};
    uint64_t readers = 0;
};

inline long long FileTimeTicks(const FILETIME& time) noexcept
{
    return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

// What the value's checksum covers of its key, so that a value under another key is no value.
uint64_t DigestOf(const MetaDataCacheKey& key) noexcept;

// The readers that make the records: kReadersVersion, the module that holds
// them (its file's size and last write: a rebuilt or reinstalled module never
// answers from its predecessor's rows, even if the constant was not raised),
// and the tag fields this process asks for (a file's records hold those
// fields alone). The module's part is looked up once per process.
uint64_t ReadersIdentity();

// Raised with any change to a reader or to the records it makes.
inline constexpr uint32_t kReadersVersion = 1;
