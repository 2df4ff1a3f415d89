#include "MetaDataPropertyReader.h"
#include <climits>
#include <cwchar>
#include <iterator>
#include <string>
#include "KXPropertyKeys.h"
#include "TagDate.h"

using Kind = MetaDataPropertyRecord::Kind;

namespace {

// Several values of one tag (two artists) are joined, so that "contains"
// finds each of them in the one String.
const wchar_t kValueSeparator[] = L"; ";

class RecordWriter
{
public:
    explicit RecordWriter(MetaDataPropertyRecords& records) : m_records(records) {}

    void String(const wchar_t* key, std::wstring text)
    {
        if (!text.empty()) m_records.push_back({key, Kind::String, std::move(text), 0});
    }
    // Zero and below mean "not known" in TagLib; a Long keeps 32 bits.
    void Number(const wchar_t* key, Kind kind, LONGLONG number)
    {
        if (number <= 0 || (kind == Kind::Long && number > LONG_MAX)) return;
        m_records.push_back({key, kind, std::wstring(), number});
    }
    // The date as a DateTime and, for comparisons with whole numbers, as the
    // ticks of the first and the last moment of the period it names.
    void Date(const std::wstring& text)
    {
        TagDatePeriod period;
        if (!ParseTagDate(text.c_str(), &period)) return;
        m_records.push_back({kMetaDataDate, Kind::DateTime, std::wstring(), period.first});
        m_records.push_back({kMetaDataDateTicks, Kind::Int64, std::wstring(), period.first});
        m_records.push_back({kMetaDataDateLastTicks, Kind::Int64, std::wstring(), period.last});
    }
    void Decimal(const wchar_t* key, double number)
    {
        m_records.push_back({key, Kind::Double, std::wstring(), 0, number});
    }
    // Zero is a size like any other.
    void Size(ULONGLONG size)
    {
        if (size > static_cast<ULONGLONG>(LLONG_MAX)) return;
        m_records.push_back({kMetaDataSize, Kind::Int64, std::wstring(), static_cast<LONGLONG>(size)});
    }

private:
    MetaDataPropertyRecords& m_records;
};

// TagLib's property names, made once: a lookup by a char* would build two
// Strings each time (PropertyMap::find upper-cases its key), and these are
// upper case already. Only read after their first use, so threads share them.
struct TagNames
{
    const TagLib::String title{"TITLE"}, artist{"ARTIST"}, album{"ALBUM"}, subtitle{"SUBTITLE"}, keywords{"KEYWORDS"},
        comment{"COMMENT"}, description{"DESCRIPTION"}, genre{"GENRE"}, albumArtist{"ALBUMARTIST"},
        composer{"COMPOSER"}, copyright{"COPYRIGHT"}, date{"DATE"}, trackNumber{"TRACKNUMBER"};
};

const TagNames& Names()
{
    static const TagNames names;
    return names;
}

const TagLib::StringList* Find(const TagLib::PropertyMap& tags, const TagLib::String& name)
{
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
    for (const TagLib::String& value : *values) length += value.size() + std::size(kValueSeparator) - 1;
    joined.reserve(length);
    for (auto value = values->begin(); value != values->end(); ++value) {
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
    return std::wcstoll(text.c_str(), nullptr, 10);
}

// Vorbis comments often carry the comment as DESCRIPTION.
std::wstring CommentOf(const TagLib::PropertyMap& tags)
{
    std::wstring comment = Joined(tags, Names().comment);
    return comment.empty() ? Joined(tags, Names().description) : comment;
}

std::wstring Wide(const std::string& text)
{
    std::wstring wide;
    if (text.empty()) return wide;
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    wide.resize(static_cast<size_t>(length));
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

std::wstring Joined(const FieldValues& values)
{
    std::wstring joined;
    for (const std::string& value : values) {
        if (!joined.empty()) joined += kValueSeparator;
        joined += Wide(value);
    }
    return joined;
}

void ReadTitle(std::wstring title, const wchar_t* fileName, RecordWriter& writer)
{
    writer.String(kMetaDataTitle, title);
    writer.String(kMetaDataTitleOrFileName,
                  title.empty() && fileName != nullptr ? std::wstring(fileName) : std::move(title));
}

void ReadTags(const TagLib::PropertyMap& tags, const wchar_t* fileName, RecordWriter& writer)
{
    const TagNames& names = Names();
    ReadTitle(Joined(tags, names.title), fileName, writer);
    writer.String(kMetaDataCreator, Joined(tags, names.artist));
    writer.String(kMetaDataAlbum, Joined(tags, names.album));
    writer.String(kMetaDataSummary, Joined(tags, names.subtitle));
    writer.String(kMetaDataKeywords, Joined(tags, names.keywords));
    writer.String(kMetaDataComment, CommentOf(tags));
    writer.String(kMetaDataGenre, Joined(tags, names.genre));
    writer.String(kMetaDataAlbumArtist, Joined(tags, names.albumArtist));
    writer.String(kMetaDataComposer, Joined(tags, names.composer));
    writer.String(kMetaDataCopyright, Joined(tags, names.copyright));
    const std::wstring date = FirstOf(tags, names.date);
    writer.Date(date);
    writer.Number(kMetaDataYear, Kind::Long, LeadingNumber(date));
    writer.Number(kMetaDataTrackNumber, Kind::Long, LeadingNumber(FirstOf(tags, names.trackNumber)));
}

void ReadAudioProperties(const TagLib::AudioProperties* audio, bool lengthKnown, RecordWriter& writer)
{
    if (audio == nullptr) return;
    if (lengthKnown) {
        writer.Number(kMetaDataDuration, Kind::Int64, audio->lengthInMilliseconds());
        writer.Number(kMetaDataBitrate, Kind::Long, audio->bitrate());
    }
    writer.Number(kMetaDataSampleRate, Kind::Long, audio->sampleRate());
    writer.Number(kMetaDataChannels, Kind::Long, audio->channels());
}

} // namespace

void ReadMediaProperties(const TagLib::PropertyMap& tags, const TagLib::AudioProperties* audio, bool lengthKnown,
                         const wchar_t* fileName, MetaDataPropertyRecords& records)
{
    RecordWriter writer(records);
    ReadTags(tags, fileName, writer);
    ReadAudioProperties(audio, lengthKnown, writer);
}

void ReadDocumentProperties(const DocumentFields& fields, const wchar_t* fileName, MetaDataPropertyRecords& records)
{
    RecordWriter writer(records);
    ReadTitle(Joined(fields.title), fileName, writer);
    writer.String(kMetaDataCreator, Joined(fields.creator));
    writer.String(kMetaDataSummary, Joined(fields.summary));
    writer.String(kMetaDataKeywords, Joined(fields.keywords));
    writer.String(kMetaDataComment, Joined(fields.comment));
    writer.String(kMetaDataCopyright, Joined(fields.copyright));
    const std::wstring date = Wide(fields.date);
    writer.Date(date);
    writer.Number(kMetaDataYear, Kind::Long, LeadingNumber(date));
    writer.Number(kMetaDataPageCount, Kind::Long, fields.pageCount);
    writer.Number(kMetaDataWordCount, Kind::Long, fields.wordCount);
    writer.Number(kMetaDataWidth, Kind::Long, fields.width);
    writer.Number(kMetaDataHeight, Kind::Long, fields.height);
    writer.String(kMetaDataCameraMake, Wide(fields.cameraMake));
    writer.String(kMetaDataCameraModel, Wide(fields.cameraModel));
    writer.String(kMetaDataLensModel, Wide(fields.lensModel));
    writer.Number(kMetaDataOrientation, Kind::Long, fields.orientation);
    writer.Number(kMetaDataRating, Kind::Long, fields.rating);
    if (fields.hasLocation) {
        writer.Decimal(kMetaDataLatitude, fields.latitude);
        writer.Decimal(kMetaDataLongitude, fields.longitude);
    }
}

void ReadFileProperties(ULONGLONG size, const FILETIME& modified, MetaDataPropertyRecords& records)
{
    RecordWriter writer(records);
    writer.Size(size);
    const ULONGLONG ticks = (static_cast<ULONGLONG>(modified.dwHighDateTime) << 32) | modified.dwLowDateTime;
    writer.Number(kMetaDataModified, Kind::Int64, static_cast<LONGLONG>(ticks));
}
