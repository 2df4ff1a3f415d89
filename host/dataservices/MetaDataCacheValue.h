// What the metadata cache keeps of one read: its records and the format's
// name, in a layout of its own that carries its length and a checksum over the
// row's key too, so that a value read back damaged, cut short, of another
// layout or from another row is known as such and the file is read again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "MetaDataPropertyRecord.h"

using CachedValueBytes = std::vector<uint8_t>;

// The value of records and formatName (null for a file that is no media)
// under the key whose digest is keyDigest. Throws std::bad_alloc.
CachedValueBytes EncodeCachedValue(uint64_t keyDigest, const MetaDataPropertyRecords& records,
                                   const wchar_t* formatName);

// The records and format name of a value; false, with records emptied, when
// the bytes are no value of this layout under that key. A record's key is the
// property table's constant, or the requested tag field's (host/query/TagFields.h):
// a field no longer asked for is no value. Throws std::bad_alloc.
bool DecodeCachedValue(uint64_t keyDigest, const uint8_t* bytes, size_t size, MetaDataPropertyRecords& records,
                       std::wstring& formatName, bool& hasFormatName);

// FNV-1a over bytes, continuing from digest: the checksum of values, and the digest of keys.
inline constexpr uint64_t kDigestStart = 14695981039346656037ull;
uint64_t ContinueDigest(uint64_t digest, const void* bytes, size_t size) noexcept;
