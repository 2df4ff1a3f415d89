#include "MetaDataPropertyRecord.h"
#include <cwchar>
#include <iterator>
#include "KXPropertyTable.h"
#include "host/values/HostValues.h"

// A row is kept in 8 bits (in a metadata object's entries and in the cache's values).
static_assert(std::size(kPropertyTable) <= UINT8_MAX + 1, "a key's row is kept in 8 bits");

HRESULT MakeMetaDataPropertyValue(const MetaDataPropertyRecord& record, IKXValue** value) noexcept
{
    switch (record.kind) {
    case MetaDataPropertyRecord::Kind::String: return MakeHostStringValue(record.text.c_str(), value);
    case MetaDataPropertyRecord::Kind::Long: return MakeHostLongValue(static_cast<long>(record.number), value);
    case MetaDataPropertyRecord::Kind::Int64: return MakeHostInt64Value(record.number, value);
    case MetaDataPropertyRecord::Kind::DateTime: return MakeHostDateTimeValue(record.number, value);
    case MetaDataPropertyRecord::Kind::Double: return MakeHostDoubleValue(record.decimal, value);
    }
    return E_UNEXPECTED;
}

std::optional<uint8_t> StoredKeyRow(const wchar_t* key) noexcept
{
    for (size_t i = 0; i < std::size(kPropertyTable); ++i) {
        if (IsStoredKey(kPropertyTable[i]) && kPropertyTable[i].wideKey == key) return static_cast<uint8_t>(i);
    }
    for (size_t i = 0; i < std::size(kPropertyTable); ++i) {
        if (IsStoredKey(kPropertyTable[i]) && std::wcscmp(kPropertyTable[i].wideKey, key) == 0) {
            return static_cast<uint8_t>(i);
        }
    }
    return std::nullopt;
}
