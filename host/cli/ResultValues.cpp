#include "ResultValues.h"
#include <cstdlib>
#include "support/MetaDataReader.h"
#include <cwchar>
#include <wrl/client.h>
#include "KXDataServices.h"
#include "KXValues.h"
#include "OutputStream.h"
#include "SearchComponent/src/Plug-Ins/KXSearchPluginFileSystem/KXSearchPluginFileSystemResult.h"
#include "evaluation/SearchPropertyMapping.h"
#include "host/query/AsciiText.h"
#include "host/time/LocalTime.h"
#include "host/query/PropertyCatalogue.h"
#include "host/query/TagFields.h"
#include "support/ComException.h"
#include "support/HResult.h"
#include "support/UniqueResource.h"

using Microsoft::WRL::ComPtr;

namespace {

ValueKind KindOfProperty(PropertyKind kind)
{
    switch (kind) {
    case PropertyKind::WholeNumber:
    case PropertyKind::Decimal: return ValueKind::Number;
    case PropertyKind::Duration: return ValueKind::DurationMilliseconds;
    case PropertyKind::Size: return ValueKind::Bytes;
    case PropertyKind::Date:
    case PropertyKind::DateTime: return ValueKind::DateTime;
    case PropertyKind::Text: break;
    }
    return ValueKind::Text;
}

// The alias the user wrote, in the catalogue's spelling, else the key.
std::wstring ShownName(const PropertyEntry& entry, const std::wstring& written)
{
    for (const char* alias : entry.aliases) {
        if (alias != nullptr && ::_wcsicmp(written.c_str(), FromAscii(alias).c_str()) == 0) return FromAscii(alias);
    }
    return FromAscii(entry.key);
}

const wchar_t* const kDefaultFields[] = {L"title", L"artist", L"album", L"albumartist",
                                         L"year",  L"track",  L"genre", L"duration"};

std::wstring TypeName(IKXValue* value)
{
    ComPtr<IKXValueType> type;
    kx::UniqueBstr name;
    if (FAILED(value->GetValueType(&type)) || type == nullptr || FAILED(type->GetTypeName(name.Receive())) || !name) {
        return std::wstring();
    }
    return std::wstring(name.Get(), ::SysStringLen(name.Get()));
}

// Date values carry their ticks as the member "Ticks"; date keys of the
// newer kind hold the ticks themselves.
bool ReadTicks(IKXValue* value, LONGLONG* ticks)
{
    ComPtr<IKXDateTimeValue> date;
    if (FAILED(value->QueryInterface(IID_PPV_ARGS(&date)))) return ReadNumberValue(value, ticks);
    kx::UniqueBstr member(::SysAllocString(kDateTimeTicksMember));
    ComPtr<IKXValue> ticksValue;
    if (!member || FAILED(date->GetMember(member.Get(), &ticksValue)) || ticksValue == nullptr) return false;
    return ReadNumberValue(ticksValue.Get(), ticks);
}

ValueKind KindOfType(const std::wstring& typeName)
{
    if (typeName == kValueTypeNames[ValueTypeLong] || typeName == kValueTypeNames[ValueTypeInt64] ||
        typeName == kValueTypeNames[ValueTypeDouble]) {
        return ValueKind::Number;
    }
    if (typeName == kValueTypeNames[ValueTypeDateTime]) return ValueKind::DateTime;
    return ValueKind::Text;
}

// Digits with an optional sign and fraction, as JSON writes a number.
bool IsJsonNumber(const std::string& text, double* value)
{
    size_t at = text.size() > 1 && text[0] == '-' ? 1 : 0;
    const size_t digits = text.find_first_not_of("0123456789", at);
    if (digits == at) return false;
    if (digits != std::string::npos) {
        if (text[digits] != '.' || digits + 1 == text.size()) return false;
        if (text.find_first_not_of("0123456789", digits + 1) != std::string::npos) return false;
    }
    *value = std::strtod(text.c_str(), nullptr);
    return true;
}

// The one place that turns a value into what the user sees; lastValue is the
// last tick of a date's period, when the field has one.
ResultValue DisplayValue(const DisplayField& field, IKXValue* value, IKXValue* lastValue)
{
    ResultValue shown;
    shown.field = ToUtf8(field.name);
    if (value == nullptr) return shown;
    const ValueKind kind = field.kind == ValueKind::ByType ? KindOfType(TypeName(value)) : field.kind;
    LONGLONG number = 0;
    switch (kind) {
    case ValueKind::DurationMilliseconds:
        if (!ReadNumberValue(value, &number)) return shown;
        shown.text = ToUtf8(FormatDuration(number));
        shown.number = ToUtf8(FormatSeconds(number));
        shown.order = static_cast<double>(number);
        return shown;
    case ValueKind::DateTime: {
        LONGLONG last = 0;
        if (!ReadTicks(value, &number)) return shown;
        const bool period = lastValue != nullptr && ReadNumberValue(lastValue, &last);
        shown.text = ToUtf8(period ? FormatTickPeriod(number, last) : FormatTicks(number));
        shown.order = static_cast<double>(number);
        return shown;
    }
    case ValueKind::Number:
    case ValueKind::Bytes:
    case ValueKind::ByType:
    case ValueKind::Text: break;
    }
    kx::UniqueBstr text;
    if (SUCCEEDED(value->ToText(text.Receive())) && text) {
        shown.text = ToUtf8(std::wstring(text.Get(), ::SysStringLen(text.Get())));
    }
    // A number kind whose value reads as a number is one; any other text stays a text.
    double parsed = 0;
    if ((kind == ValueKind::Number || kind == ValueKind::Bytes) && shown.text && IsJsonNumber(*shown.text, &parsed)) {
        shown.number = shown.text;
        shown.order = parsed;
    }
    return shown;
}

// Earlier results of this very plug-in are its own result objects, which keep
// the metadata object of the file; the source type tells them apart.
HRESULT MetaDataOfResult(IKXSearchQueryResult* result, ComPtr<IKXCFMediaObjectMetaData>* metaData)
{
    ComPtr<IKXSearchQueryResult2> result2;
    if (FAILED(result->QueryInterface(IID_PPV_ARGS(&result2)))) return S_FALSE;
    kx::UniqueBstr sourceType;
    RETURN_IF_FAILED(result2->GetSourceType(sourceType.Receive()));
    if (!sourceType || std::wcscmp(sourceType.Get(), kLocalFileSystemSourceType) != 0) return S_FALSE;
    return static_cast<CKXSearchPluginFileSystemResult*>(result)->GetMetaData(metaData->ReleaseAndGetAddressOf());
}

// A folder, a file that cannot be read, or one that is no file at all (a
// device, a named pipe: never opened) simply has no values.
HRESULT ReadMetaDataOfFile(BSTR path, ComPtr<IKXCFMediaObjectMetaData>* metaData)
{
    MetaDataReader reader;
    RETURN_IF_FAILED(reader.Create());
    return reader.ReadFile(path, *metaData);
}

// The local time of a moment, with the offset it was shown with: +09:00, -05:30.
struct LocalMoment
{
    CivilTime time;
    std::wstring offset;
};

LocalMoment LocalMomentOf(LONGLONG ticks)
{
    const int64_t minutesEast = LocalOffsetMinutesAt(ticks);
    const int64_t magnitude = minutesEast < 0 ? -minutesEast : minutesEast;
    wchar_t digits[16] = {};
    std::swprintf(digits, 16, L"%02lld:%02lld", magnitude / 60, magnitude % 60);
    return {CivilOfTicks(ticks + minutesEast * kTicksPerMinute),
            (minutesEast < 0 ? L"-" : L"+") + std::wstring(digits)};
}

std::wstring FormatCivil(const wchar_t* format, const CivilTime& time, const std::wstring& offset = std::wstring())
{
    wchar_t text[64] = {};
    std::swprintf(text, 64, format, time.year, time.month, time.day, time.hour, time.minute, time.second);
    return text + offset;
}

// Ticks outside the years 0001 to 9999 (a day in from each end, for the zone's offset) are shown as the
// number they are.
bool IsShownAsDate(LONGLONG ticks)
{
    static const int64_t kFirstShown = TicksOfCivil(CivilTime{1, 1, 2});
    static const int64_t kLastShown = TicksOfCivil(CivilTime{9999, 12, 31});
    return ticks >= kFirstShown && ticks <= kLastShown;
}

} // namespace

bool ReadNumberValue(IKXValue* value, LONGLONG* number)
{
    ComPtr<IKXInt64Value> wide;
    if (SUCCEEDED(value->QueryInterface(IID_PPV_ARGS(&wide)))) return SUCCEEDED(wide->Get(number));
    ComPtr<IKXLongValue> narrow;
    long small = 0;
    if (FAILED(value->QueryInterface(IID_PPV_ARGS(&narrow))) || FAILED(narrow->Get(&small))) return false;
    *number = small;
    return true;
}

HRESULT MetaDataOfAnyResult(IKXSearchQueryResult* result, ComPtr<IKXCFMediaObjectMetaData>* metaData)
{
    RETURN_IF_FAILED(MetaDataOfResult(result, metaData));
    if (*metaData != nullptr) return S_OK;
    kx::UniqueBstr path;
    RETURN_IF_FAILED(result->GetPath(path.Receive()));
    return path ? ReadMetaDataOfFile(path.Get(), metaData) : S_FALSE;
}

HRESULT GetPropertyValue(IKXCFPropertyCollection* properties, const std::wstring& name, ComPtr<IKXValue>* value)
{
    kx::UniqueBstr key(::SysAllocStringLen(name.data(), static_cast<UINT>(name.size())));
    RETURN_IF_NULL_ALLOC(key.Get());
    return properties->GetProperty(key.Get(), value->ReleaseAndGetAddressOf());
}

bool FindDisplayField(const std::wstring& name, DisplayField* field)
{
    const PropertyEntry* entry = FindProperty(name);
    if (entry == nullptr) entry = FindTagFieldProperty(name);
    if (entry == nullptr) {
        // Any other dotted key of the data services, shown as its value's type says.
        if (name.find(L'.') == std::wstring::npos || name.front() == L'.' || name.back() == L'.') return false;
        *field = DisplayField{name, name, ValueKind::ByType, {}};
        return true;
    }
    std::wstring key = FromAscii(entry->key);
    // A search property that the plug-in maps onto one metadata key shows that
    // key's value; the others (the file name, the default fields) are no stored value.
    for (const SearchPropertyMapping& mapped : kSearchPropertyMappings) {
        if (mapped.metadataKey != nullptr && key == mapped.searchProperty) key = mapped.metadataKey;
    }
    if (key.compare(0, 9, L"KXSEARCH.") == 0) return false;
    const std::wstring lastKey = entry->lastTickKey == nullptr ? std::wstring() : FromAscii(entry->lastTickKey);
    *field = DisplayField{ShownName(*entry, name), key, KindOfProperty(entry->kind), lastKey};
    return true;
}

std::vector<DisplayField> DefaultDisplayFields()
{
    std::vector<DisplayField> fields;
    for (const wchar_t* name : kDefaultFields) {
        DisplayField field;
        FindDisplayField(name, &field);
        fields.push_back(field);
    }
    return fields;
}

HRESULT ReadResultValues(IKXSearchQueryResult* result, const std::vector<DisplayField>& fields,
                         std::vector<ResultValue>* values) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, result);
    RETURN_HR_IF_NULL(E_POINTER, values);
    return kx::GuardedCall([&]() -> HRESULT {
        values->clear();
        ComPtr<IKXCFMediaObjectMetaData> metaData;
        RETURN_IF_FAILED(MetaDataOfAnyResult(result, &metaData));
        ComPtr<IKXCFPropertyCollection> properties;
        if (metaData != nullptr) RETURN_IF_FAILED(metaData->GetProperties(&properties));
        for (const DisplayField& field : fields) {
            ComPtr<IKXValue> value;
            ComPtr<IKXValue> lastValue;
            if (properties != nullptr) {
                RETURN_IF_FAILED(GetPropertyValue(properties.Get(), field.key, &value));
                if (!field.lastKey.empty())
                    RETURN_IF_FAILED(GetPropertyValue(properties.Get(), field.lastKey, &lastValue));
            }
            values->push_back(DisplayValue(field, value.Get(), lastValue.Get()));
        }
        return S_OK;
    });
}

std::wstring FormatDuration(LONGLONG milliseconds)
{
    const LONGLONG clamped = milliseconds < 0 ? 0 : milliseconds;
    const LONGLONG seconds = clamped / 1000;
    wchar_t text[40] = {};
    int length = 0;
    if (seconds >= 3600) {
        length = std::swprintf(text, 40, L"%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    } else {
        length = std::swprintf(text, 40, L"%lld:%02lld", seconds / 60, seconds % 60);
    }
    // A query compares a duration at the precision it is written in, so the display shows what to write.
    if (clamped % 1000 != 0 && length > 0) std::swprintf(text + length, 40 - length, L".%03lld", clamped % 1000);
    return text;
}

std::wstring FormatSeconds(LONGLONG milliseconds)
{
    const LONGLONG clamped = milliseconds < 0 ? 0 : milliseconds;
    std::wstring text = std::to_wstring(clamped / 1000);
    if (clamped % 1000 == 0) return text;
    wchar_t fraction[8] = {};
    std::swprintf(fraction, 8, L".%03lld", clamped % 1000);
    std::wstring digits = fraction;
    digits.erase(digits.find_last_not_of(L'0') + 1);
    return text + digits;
}

std::wstring FormatTicks(LONGLONG ticks)
{
    if (!IsShownAsDate(ticks)) return std::to_wstring(ticks);
    const LocalMoment moment = LocalMomentOf(ticks);
    return FormatCivil(L"%04lld-%02lld-%02lldT%02lld:%02lld:%02lld", moment.time, moment.offset);
}

std::wstring FormatTickPeriod(LONGLONG first, LONGLONG last)
{
    if (!IsShownAsDate(first) || !IsShownAsDate(last) || last < first) return FormatTicks(first);
    const LocalMoment start = LocalMomentOf(first);
    const CivilTime& time = start.time;
    const int64_t length = UtcToLocalTicks(last + 1) - TicksOfCivil(time);
    const bool midnight = time.hour == 0 && time.minute == 0 && time.second == 0;
    if (midnight && time.month == 1 && time.day == 1 &&
        length == TicksOfCivil(CivilTime{time.year + 1}) - TicksOfCivil(time)) {
        return FormatCivil(L"%04lld", time);
    }
    if (midnight && time.day == 1 && length == TicksOfCivil(NextMonth(time)) - TicksOfCivil(time)) {
        return FormatCivil(L"%04lld-%02lld", time);
    }
    if (midnight && length == kTicksPerDay) return FormatCivil(L"%04lld-%02lld-%02lld", time);
    if (time.minute == 0 && time.second == 0 && length == 60 * kTicksPerMinute) {
        return FormatCivil(L"%04lld-%02lld-%02lldT%02lld", time, start.offset);
    }
    if (time.second == 0 && length == kTicksPerMinute) {
        return FormatCivil(L"%04lld-%02lld-%02lldT%02lld:%02lld", time, start.offset);
    }
    return FormatCivil(L"%04lld-%02lld-%02lldT%02lld:%02lld:%02lld", time, start.offset);
}
