/*
 * Turns what was read from a file (TagLib's tags and audio properties, a document's fields, or
 * size and modification time) into property records. Each of the three entry points wraps the
 * caller's vector in a RecordWriter and appends to it, clearing nothing. The writer's methods
 * decide which values are worth a record, so the readers pass on raw text and numbers, and an
 * absent value simply leaves no record. For media the plain tags go first, because the title's
 * fallback looks for the record they made.
 */
#include "MetaDataPropertyReader.h"
#include <climits>
#include <cwchar>
#include <iterator>
#include <string>
#include "KXPropertyTable.h"
#include "TagDate.h"
#include "host/query/TagFields.h"

using Kind = MetaDataPropertyRecord::Kind;

namespace {

class RecordWriter
{
public:
    explicit RecordWriter(MetaDataPropertyRecords& records) : m_records(records) {}

    void String(const wchar_t* key, std::wstring text)
    {
        // A missing tag arrives here as empty text, so it and a tag that is present but empty both
        // leave no record.
        if (!text.empty()) m_records.push_back({key, Kind::String, std::move(text), 0});
    }
    // Zero and below mean "not known" in TagLib; a Long keeps 32 bits.
    void Number(const wchar_t* key, Kind kind, LONGLONG number)
    {
        // A value of 3000000000 is dropped as a Long, whose limit is 2147483647, but kept as an
        // Int64.
        if (number <= 0 || (kind == Kind::Long && number > LONG_MAX)) return;
        m_records.push_back({key, kind, std::wstring(), number});
    }
    // The date as a DateTime and, for comparisons with whole numbers, as the
    // ticks of the first and the last moment of the period it names.
    void Date(const std::wstring& text)
    {
        TagDatePeriod period;
        // Text that is no date adds none of the three records, so they are present or absent
        // together.
        if (!ParseTagDate(text.c_str(), &period)) return;
        m_records.push_back({kMetaDataKey<kMetaDataDate>, Kind::DateTime, std::wstring(), period.first});
        m_records.push_back({kMetaDataKey<kMetaDataDateTicks>, Kind::Int64, std::wstring(), period.first});
        m_records.push_back({kMetaDataKey<kMetaDataDateLastTicks>, Kind::Int64, std::wstring(), period.last});
    }
    void Decimal(const wchar_t* key, double number)
    {
        // Nothing is filtered here, as zero and negative numbers are valid coordinates; the caller
        // decides whether the value is known.
        m_records.push_back({key, Kind::Double, std::wstring(), 0, number});
    }
    // Zero is a size like any other.
    void Size(ULONGLONG size)
    {
        // A larger size would turn negative in the signed record, so it gets none.
        if (size > static_cast<ULONGLONG>(LLONG_MAX)) return;
        m_records.push_back({kMetaDataKey<kMetaDataSize>, Kind::Int64, std::wstring(), static_cast<LONGLONG>(size)});
    }

private:
    MetaDataPropertyRecords& m_records;
};

// TagLib's property names of the table's plain rows, made once: a lookup by a
// char* would build two Strings each time (PropertyMap::find upper-cases its
// key), and these are upper case already. Only read after their first use, so
// threads share them.
struct TagNames
{
    TagNames()
    {
        for (size_t row = 0; row < std::size(kPropertyTable); ++row) {
            for (size_t tag = 0; tag < PropertyEntry::MaxTags; ++tag) {
                const char* name = kPropertyTable[row].tags[tag];
                // Unused slots stay empty Strings, which PlainText skips.
                if (name != nullptr) plain[row][tag] = TagLib::String(name);
            }
        }
    }

    TagLib::String plain[std::size(kPropertyTable)][PropertyEntry::MaxTags];
    const TagLib::String date{"DATE"};
};

const TagNames& Names()
{
    // Initialised once even when several threads arrive together, as the language guarantees for a
    // local static.
    static const TagNames names;
    return names;
}

const TagLib::StringList* Find(const TagLib::PropertyMap& tags, const TagLib::String& name)
{
    // Going through the base class picks the plain map's find, which does not upper-case the key;
    // name must therefore be in upper case already. The pointer returned lives no longer than
    // tags.
    const TagLib::SimplePropertyMap& upperCaseKeys = tags;
    const auto found = upperCaseKeys.find(name);
    return found == upperCaseKeys.end() ? nullptr : &found->second;
}

void Append(std::wstring& text, const TagLib::String& value)
{
    text.append(value.toCWString(), value.size());
}

// Built in place: one allocation for any number of values.
std::wstring Joined(const TagLib::PropertyMap& tags, const TagLib::String& name)
{
    std::wstring joined;
    const TagLib::StringList* values = Find(tags, name);
    if (values == nullptr || values->isEmpty()) return joined;
    size_t length = 0;
    // Counts one separator per value, one more than is used, so the appends below stay within the
    // reserved space.
    for (const TagLib::String& value : *values) length += value.size() + std::size(kValueSeparator) - 1;
    joined.reserve(length);
    for (auto value = values->begin(); value != values->end(); ++value) {
        // Tests the position, not the text so far, so an empty first value is still followed by a
        // separator.
        if (value != values->begin()) joined += kValueSeparator;
        Append(joined, *value);
    }
    return joined;
}

std::wstring FirstOf(const TagLib::PropertyMap& tags, const TagLib::String& name)
{
    std::wstring first;
    const TagLib::StringList* values = Find(tags, name);
    if (values != nullptr && !values->isEmpty()) Append(first, values->front());
    return first;
}

// "2004-05-12" gives the year 2004, a track "3/12" the number 3; no digits give 0.
LONGLONG LeadingNumber(const std::wstring& text)
{
    // A number too large for 64 bits comes back as LLONG_MAX, which the writer then drops for a
    // Long.
    return std::wcstoll(text.c_str(), nullptr, 10);
}

// A String row's values of the first of its tags that has any, joined.
std::wstring PlainText(const TagLib::PropertyMap& tags, const TagLib::String (&names)[PropertyEntry::MaxTags])
{
    std::wstring text;
    for (const TagLib::String& name : names) {
        // A tag whose joined text is empty counts as having no value, and the next name gets its
        // turn.
        if (name.isEmpty() || !text.empty()) continue;
        text = Joined(tags, name);
    }
    return text;
}

void ReadPlainTags(const TagLib::PropertyMap& tags, RecordWriter& writer)
{
    const TagNames& names = Names();
    for (size_t row = 0; row < std::size(kPropertyTable); ++row) {
        const PropertyEntry& entry = kPropertyTable[row];
        if (entry.tags[0] == nullptr) continue;
        switch (entry.type) {
        case KXValueType::String: writer.String(entry.wideKey, PlainText(tags, names.plain[row])); break;
        case KXValueType::Long:
            // Unlike a String row, a Long takes just the first value of its first tag; further
            // names in the row are not tried.
            writer.Number(entry.wideKey, Kind::Long, LeadingNumber(FirstOf(tags, names.plain[row][0])));
            break;
        case KXValueType::None:
        case KXValueType::Int64:
        case KXValueType::DateTime:
        case KXValueType::Double: break;
        }
    }
}

// The fields asked for by their own names: KXDS.MetaData.Tag.MOOD is TagLib's MOOD.
void ReadNamedTagFields(const TagLib::PropertyMap& tags, RecordWriter& writer)
{
    // Without the terminating null, so that key + kPrefixLength points at the tag's name. The
    // prefix is skipped by length and not compared, so each requested key must begin with it.
    constexpr size_t kPrefixLength = std::size(kMetaDataTagPrefixA) - 1;
    for (const PropertyEntry* field : RequestedTagFields()) {
        writer.String(field->wideKey, Joined(tags, TagLib::String(field->key + kPrefixLength)));
    }
}

// The title record's text, or null.
const std::wstring* TitleOf(const MetaDataPropertyRecords& records)
{
    // The result points into the vector, so adding a record may leave it dangling.
    for (const MetaDataPropertyRecord& record : records) {
        if (record.key == kMetaDataTitle) return &record.text;
    }
    return nullptr;
}

void ReadTags(const TagLib::PropertyMap& tags, const wchar_t* fileName, MetaDataPropertyRecords& records,
              RecordWriter& writer)
{
    // Must run before TitleOf, which searches the records added here. The writer has to be one
    // over the same vector.
    ReadPlainTags(tags, writer);
    // The title is copied before its copy's record is added.
    const std::wstring* title = TitleOf(records);
    if (title != nullptr) {
        writer.String(kMetaDataKey<kMetaDataTitleOrFileName>, *title);
    } else if (fileName != nullptr) {
        writer.String(kMetaDataKey<kMetaDataTitleOrFileName>, fileName);
    }
    writer.Date(FirstOf(tags, Names().date));
}

std::wstring Wide(const std::string& text)
{
    std::wstring wide;
    if (text.empty()) return wide;
    // The first call measures and the second converts. Passing the exact size keeps a terminating
    // null out of the count; a size of 0 would make the call fail, hence the early return above.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    wide.resize(static_cast<size_t>(length));
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

std::wstring Joined(const FieldValues& values)
{
    std::wstring joined;
    for (const std::string& value : values) {
        // Tests the text so far, so empty values at the front add no separator, unlike in the
        // TagLib overload.
        if (!joined.empty()) joined += kValueSeparator;
        joined += Wide(value);
    }
    return joined;
}

void ReadAudioProperties(const TagLib::AudioProperties* audio, bool lengthKnown, RecordWriter& writer)
{
    if (audio == nullptr) return;
    // Without a known length both duration and bitrate are left out, while sample rate and
    // channels are still recorded.
    if (lengthKnown) {
        writer.Number(kMetaDataKey<kMetaDataDuration>, Kind::Int64, audio->lengthInMilliseconds());
        writer.Number(kMetaDataKey<kMetaDataBitrate>, Kind::Long, audio->bitrate());
    }
    writer.Number(kMetaDataKey<kMetaDataSampleRate>, Kind::Long, audio->sampleRate());
    writer.Number(kMetaDataKey<kMetaDataChannels>, Kind::Long, audio->channels());
}

} // namespace

void ReadMediaProperties(const TagLib::PropertyMap& tags, const TagLib::AudioProperties* audio, bool lengthKnown,
                         const wchar_t* fileName, MetaDataPropertyRecords& records)
{
    RecordWriter writer(records);
    ReadTags(tags, fileName, records, writer);
    ReadNamedTagFields(tags, writer);
    ReadAudioProperties(audio, lengthKnown, writer);
}

void ReadDocumentProperties(const DocumentFields& fields, const wchar_t* fileName, MetaDataPropertyRecords& records)
{
    RecordWriter writer(records);
    std::wstring title = Joined(fields.title);
    // The title is copied here and moved into its own record afterwards, so these two calls must
    // keep their order. With neither title nor file name the text is empty and no record is made.
    writer.String(kMetaDataKey<kMetaDataTitleOrFileName>,
                  title.empty() && fileName != nullptr ? std::wstring(fileName) : title);
    writer.String(kMetaDataKey<kMetaDataTitle>, std::move(title));
    writer.String(kMetaDataKey<kMetaDataCreator>, Joined(fields.creator));
    writer.String(kMetaDataKey<kMetaDataSummary>, Joined(fields.summary));
    writer.String(kMetaDataKey<kMetaDataKeywords>, Joined(fields.keywords));
    writer.String(kMetaDataKey<kMetaDataComment>, Joined(fields.comment));
    writer.String(kMetaDataKey<kMetaDataCopyright>, Joined(fields.copyright));
    const std::wstring date = Wide(fields.date);
    writer.Date(date);
    // Does not depend on the date being parsed: leading digits are enough, so "2004-05-12" gives
    // 2004.
    writer.Number(kMetaDataKey<kMetaDataYear>, Kind::Long, LeadingNumber(date));
    writer.Number(kMetaDataKey<kMetaDataPageCount>, Kind::Long, fields.pageCount);
    writer.Number(kMetaDataKey<kMetaDataWordCount>, Kind::Long, fields.wordCount);
    writer.Number(kMetaDataKey<kMetaDataWidth>, Kind::Long, fields.width);
    writer.Number(kMetaDataKey<kMetaDataHeight>, Kind::Long, fields.height);
    writer.String(kMetaDataKey<kMetaDataCameraMake>, Wide(fields.cameraMake));
    writer.String(kMetaDataKey<kMetaDataCameraModel>, Wide(fields.cameraModel));
    writer.String(kMetaDataKey<kMetaDataLensModel>, Wide(fields.lensModel));
    writer.Number(kMetaDataKey<kMetaDataOrientation>, Kind::Long, fields.orientation);
    writer.Number(kMetaDataKey<kMetaDataRating>, Kind::Long, fields.rating);
    // A flag is needed because latitude 0 and longitude 0 are a real place.
    if (fields.hasLocation) {
        writer.Decimal(kMetaDataKey<kMetaDataLatitude>, fields.latitude);
        writer.Decimal(kMetaDataKey<kMetaDataLongitude>, fields.longitude);
    }
}

void ReadFileProperties(ULONGLONG size, const FILETIME& modified, MetaDataPropertyRecords& records)
{
    RecordWriter writer(records);
    writer.Size(size);
    // The high half is widened before the shift, which would otherwise exceed its 32 bits: high 1
    // and low 2 give 4294967298. A time of zero gets no record, whereas a size of zero does.
    const ULONGLONG ticks = (static_cast<ULONGLONG>(modified.dwHighDateTime) << 32) | modified.dwLowDateTime;
    writer.Number(kMetaDataKey<kMetaDataModified>, Kind::Int64, static_cast<LONGLONG>(ticks));
}
