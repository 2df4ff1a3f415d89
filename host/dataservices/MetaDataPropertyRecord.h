// One metadata property as read from a file, before it becomes a host value:
// a metadata object keeps records and makes a value only when one is asked
// for, since a query reads few of the properties a file has.
#pragma once
#include <windows.h>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "KXValues.h"

struct MetaDataPropertyRecord
{
    enum class Kind
    {
        String,
        Long,
        Int64,
        DateTime,
        Double
    };

    // One of the kMetaData keys of KXPropertyKeys.h, or a key that lives as long
    // as the process (a tag field by its own name, host/query/TagFields.h).
    const wchar_t* key;
    Kind kind;
    std::wstring text;  // String
    LONGLONG number;    // Long, Int64, DateTime ticks
    double decimal = 0; // Double
};

using MetaDataPropertyRecords = std::vector<MetaDataPropertyRecord>;

// A new host value of the record's type, with a reference count of one.
HRESULT MakeMetaDataPropertyValue(const MetaDataPropertyRecord& record, IKXValue** value) noexcept;

// The key's row in the property table, or none for a key of no row (a tag
// field by its own name, host/query/TagFields.h).
std::optional<uint8_t> StoredKeyRow(const wchar_t* key) noexcept;
