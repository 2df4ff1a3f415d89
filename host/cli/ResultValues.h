// The metadata values that --format long and json show for a result, taken
// from the metadata object the plug-in read while it tested the file.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include <wrl/client.h>
#include "KXDataServices.h"
#include "KXSearchQuery.h"
#include "KXValues.h"
#include "ResultFormat.h"

// How a value is shown; the value's own type decides where the field leaves it open.
enum class ValueKind
{
    ByType,
    Text,
    Number,
    DurationMilliseconds,
    Bytes,
    DateTime
};

struct DisplayField
{
    std::wstring name; // as the user wrote it, also the JSON member's name
    std::wstring key;  // the metadata key
    ValueKind kind = ValueKind::ByType;
    // For a date that names a period: the key of its last tick (empty for a moment).
    std::wstring lastKey;
};

// A property alias of the query language (title, artist, duration, ...) or a
// dotted metadata key (KXDS.MetaData.Composer). False when name is neither.
bool FindDisplayField(const std::wstring& name, DisplayField* field);

// The values shown without --fields: title, artist, album, album artist,
// year, track, genre and duration.
std::vector<DisplayField> DefaultDisplayFields();

// The result's values for the fields, in their order. A result whose query
// needed no metadata carries none: its file is then read once here, through
// the same data services.
HRESULT ReadResultValues(IKXSearchQueryResult* result, const std::vector<DisplayField>& fields,
                         std::vector<ResultValue>* values) noexcept;

// The metadata of a result: the object the plug-in read while it tested the file, else the file read once
// here; S_FALSE and no object for a folder or a file that cannot be read.
HRESULT MetaDataOfAnyResult(IKXSearchQueryResult* result, Microsoft::WRL::ComPtr<IKXCFMediaObjectMetaData>* metaData);

// The value of a key of properties; S_FALSE and no value when it holds none.
HRESULT GetPropertyValue(IKXCFPropertyCollection* properties, const std::wstring& name,
                         Microsoft::WRL::ComPtr<IKXValue>* value);

// A Long or an Int64 value as a number; false for any other value.
bool ReadNumberValue(IKXValue* value, LONGLONG* number);

// A length in milliseconds as m:ss, or h:mm:ss from an hour on.
std::wstring FormatDuration(LONGLONG milliseconds);
// A length in milliseconds as seconds with the milliseconds that are not zero: 383.184, 4.25, 90.
std::wstring FormatSeconds(LONGLONG milliseconds);
// A moment (FILETIME ticks, 100 ns since 1601-01-01 UTC) in ISO 8601 in the
// local zone, with the zone's offset: 2024-06-01T02:00:00+09:00.
std::wstring FormatTicks(LONGLONG ticks);
// The period from the tick first to the tick last as precise as it is: 1999,
// 1999-07, 1999-07-14, 1999-07-14T10+09:00, 1999-07-14T10:20+09:00, else the
// moment first as FormatTicks shows it.
std::wstring FormatTickPeriod(LONGLONG first, LONGLONG last);
