// Every property a query may name and every metadata key the reference host's
// data services store, one row each. From it come the data services' record
// index and their most records per file, the plain tags of the reader, the
// query language's property catalogue (kxsearch --list-properties, its
// aliases and the completions) and the tables of host/README.md, which tests
// check against it. A new key is a constant in KXPropertyKeys.h, a row here
// and, unless its tags are read plainly, the code that reads it: the reader
// does not build when it writes a key without a row, and the table tests fail
// when a key is read from no sample or documented nowhere.
//
// Plain C++17 without Windows headers, like KXPropertyKeys.h.
#ifndef KX_PROPERTY_TABLE_H
#define KX_PROPERTY_TABLE_H
#include <cstddef>
#include <cstdint>
#include <iterator>
#include "KXPropertyKeys.h"

// The type of a stored key's value (KXValues.idl); None for a property that is
// no stored key (the engine's names, which the plug-in replaces or answers).
enum class KXValueType : uint8_t
{
    None,
    String,
    Long,
    Int64,
    DateTime,
    Double,
};

// What a property's values are to a query, which decides the operators and the literals it takes.
enum class PropertyKind
{
    Text,        // a String: every text operator; the literal is taken as written
    WholeNumber, // a 32-bit Long of 0 or more: the literal is a whole number
    Decimal,     // a Double, signed: the literal is a decimal number, 48.85 or -2.29
    Duration,    // an Int64 of milliseconds: 90, 90s, 1m30s, 2:00, 1h
    Size,        // an Int64 of bytes: 500, 10MB, 1.5GiB
    Date,        // an Int64 of FILETIME ticks (100 ns since 1601-01-01 UTC), local: 1975, 1975-11-21
    DateTime,    // a DateTime, which no literal converts to: not comparable in a query
};

// Whether a query may name the property (and --list-properties shows it).
enum class PropertyListing : uint8_t
{
    Listed,
    Hidden, // kept only for another row (its lastTickKey)
};

struct PropertyEntry
{
    static constexpr size_t MaxAliases = 2;
    static constexpr size_t MaxTags = 2;

    const char* key;        // the dotted name, in its proper case
    const wchar_t* wideKey; // the same constant, wide (the records and BSTRs use it)
    KXValueType type;
    // TagLib's property names a String or Long is read from, plainly: a String is every value of the first
    // of them that has one, joined with "; "; a Long the whole number the first value starts with, when
    // above 0. Null entries where there are fewer; none where the reader's code writes the key.
    const char* tags[MaxTags];
    const char* aliases[MaxAliases]; // short names, null where there are fewer
    PropertyKind kind;
    const char* unit;        // "" when the value has none
    const char* description; // one line
    const char* example;     // a query that uses it
    // A date that names a period (a year, a day) keeps its last tick under this key, beside its first
    // tick under key; null where the value is a moment.
    const char* lastTickKey = nullptr;
    PropertyListing listing = PropertyListing::Listed;
    // What people also call it ("length", "time"): "did you mean" offers the property for these words and
    // for names close to them.
    const char* alsoCalled[4] = {};
};

#define KX_KEY(name) name##A, name

// In the order of host/README.md and --list-properties.
inline constexpr PropertyEntry kPropertyTable[] = {
    {KX_KEY(kSearchPropertyDefaultFields),
     KXValueType::None,
     {},
     {"any", "tags"},
     PropertyKind::Text,
     "",
     "title, title or file name, artist (author), album, summary, keywords and comment: any of them",
     "tags contains night"},
    {KX_KEY(kSearchPropertyFileName),
     KXValueType::None,
     {},
     {"name", "filename"},
     PropertyKind::Text,
     "",
     "the file's name with its extension",
     "name contains .flac"},
    {KX_KEY(kHostPropertyExtension),
     KXValueType::None,
     {},
     {"ext", "extension"},
     PropertyKind::Text,
     "",
     "the file name's extension, after its last dot (none for .profile); ext:flac is ext = flac",
     "ext = flac",
     nullptr,
     PropertyListing::Listed,
     {"suffix", "type"}},
    {KX_KEY(kHostPropertyPath),
     KXValueType::None,
     {},
     {"path"},
     PropertyKind::Text,
     "",
     "the file's path as kxsearch prints it, folders included",
     "path contains radiohead",
     nullptr,
     PropertyListing::Listed,
     {"folder", "directory", "dir", "fullpath"}},
    {KX_KEY(kSearchPropertyTitle),
     KXValueType::None,
     {},
     {"title"},
     PropertyKind::Text,
     "",
     "the title tag or a document's or photo's title",
     "title contains night"},
    {KX_KEY(kSearchPropertyCreator),
     KXValueType::None,
     {},
     {"artist", "creator"},
     PropertyKind::Text,
     "",
     "the artist tag, a document's author or a photo's creator",
     "artist contains quinn"},
    {KX_KEY(kMetaDataTitle),
     KXValueType::String,
     {"TITLE"},
     {},
     PropertyKind::Text,
     "",
     "the title tag",
     "KXDS.MetaData.Title = \"Paper Moon\""},
    {KX_KEY(kMetaDataTitleOrFileName),
     KXValueType::String,
     {},
     {},
     PropertyKind::Text,
     "",
     "the title tag, else the file's name",
     "KXDS.MetaData.TitleOrFileName contains moon"},
    {KX_KEY(kMetaDataCreator),
     KXValueType::String,
     {"ARTIST"},
     {},
     PropertyKind::Text,
     "",
     "the artist tag",
     "KXDS.MetaData.Creator contains quinn"},
    {KX_KEY(kMetaDataAlbum),
     KXValueType::String,
     {"ALBUM"},
     {"album"},
     PropertyKind::Text,
     "",
     "the album tag",
     "album contains cathedral"},
    {KX_KEY(kMetaDataAlbumArtist),
     KXValueType::String,
     {"ALBUMARTIST"},
     {"albumartist"},
     PropertyKind::Text,
     "",
     "the album artist tag",
     "albumartist contains holm"},
    {KX_KEY(kMetaDataSummary),
     KXValueType::String,
     {"SUBTITLE"},
     {"summary"},
     PropertyKind::Text,
     "",
     "the subtitle tag, a document's subject or a photo's caption",
     "summary contains live"},
    {KX_KEY(kMetaDataKeywords),
     KXValueType::String,
     {"KEYWORDS"},
     {"keywords"},
     PropertyKind::Text,
     "",
     "the keywords tag, a document's or photo's keywords",
     "keywords contains rain"},
    // Vorbis comments often carry the comment as DESCRIPTION.
    {KX_KEY(kMetaDataComment),
     KXValueType::String,
     {"COMMENT", "DESCRIPTION"},
     {"comment"},
     PropertyKind::Text,
     "",
     "the comment tag, else the description",
     "comment contains kitchen"},
    {KX_KEY(kMetaDataGenre),
     KXValueType::String,
     {"GENRE"},
     {"genre"},
     PropertyKind::Text,
     "",
     "the genre tag",
     "genre = folk"},
    {KX_KEY(kMetaDataComposer),
     KXValueType::String,
     {"COMPOSER"},
     {"composer"},
     PropertyKind::Text,
     "",
     "the composer tag",
     "composer contains bach"},
    {KX_KEY(kMetaDataCopyright),
     KXValueType::String,
     {"COPYRIGHT"},
     {"copyright"},
     PropertyKind::Text,
     "",
     "the copyright tag",
     "copyright contains 1999"},
    {KX_KEY(kMetaDataLyrics),
     KXValueType::String,
     {"LYRICS"},
     {"lyrics"},
     PropertyKind::Text,
     "",
     "the lyrics tag (ID3v2 USLT, an MP4 lyrics atom, a Vorbis or APE LYRICS, ASF WM/Lyrics)",
     "lyrics contains lantern"},
    // "1/2" gives the disc 1.
    {KX_KEY(kMetaDataDiscNumber),
     KXValueType::Long,
     {"DISCNUMBER"},
     {"disc", "discnumber"},
     PropertyKind::WholeNumber,
     "",
     "the disc number",
     "disc = 2"},
    // "120.5" gives 120.
    {KX_KEY(kMetaDataBeatsPerMinute),
     KXValueType::Long,
     {"BPM"},
     {"bpm"},
     PropertyKind::WholeNumber,
     "beats/min",
     "the tempo tag",
     "bpm >= 120"},
    // A flag of 0 is stored as no value.
    {KX_KEY(kMetaDataCompilation),
     KXValueType::Long,
     {"COMPILATION"},
     {"compilation"},
     PropertyKind::WholeNumber,
     "",
     "1 when the compilation flag is set (ID3v2 TCMP, MP4 cpil, a Vorbis or APE COMPILATION, ASF WM/IsCompilation)",
     "compilation = 1"},
    {KX_KEY(kMetaDataFormat),
     KXValueType::String,
     {},
     {"format"},
     PropertyKind::Text,
     "",
     "the format the content is read as, whatever the name's extension: MPEG, FLAC, Ogg Vorbis, MP4, PDF, JPEG, ...",
     "format = flac"},
    // "2004-05-12" gives the year 2004.
    {KX_KEY(kMetaDataYear),
     KXValueType::Long,
     {"DATE"},
     {"year"},
     PropertyKind::WholeNumber,
     "",
     "the year the date tag starts with",
     "year >= 1990"},
    // "3/12" gives the track 3.
    {KX_KEY(kMetaDataTrackNumber),
     KXValueType::Long,
     {"TRACKNUMBER"},
     {"track"},
     PropertyKind::WholeNumber,
     "",
     "the track number",
     "track <= 3"},
    {KX_KEY(kMetaDataDateTicks),
     KXValueType::Int64,
     {},
     {"date", "taken"},
     PropertyKind::Date,
     "ticks",
     "the tag's date, a document's creation or a photo's taking, as precise as the file says (a year, month, day or "
     "time); written 1975, 1975-11-21, 1975-11-21T10:20",
     "date >= 1975-11-21",
     kMetaDataDateLastTicksA},
    {KX_KEY(kMetaDataDate),
     KXValueType::DateTime,
     {},
     {},
     PropertyKind::DateTime,
     "",
     "the tag's date as a date-time, which no literal compares with: use date",
     "date < 2000",
     kMetaDataDateLastTicksA},
    {KX_KEY(kMetaDataDateLastTicks),
     KXValueType::Int64,
     {},
     {},
     PropertyKind::Date,
     "ticks",
     "the last tick of the period the tag's date names",
     "",
     nullptr,
     PropertyListing::Hidden},
    {KX_KEY(kMetaDataDuration),
     KXValueType::Int64,
     {},
     {"duration"},
     PropertyKind::Duration,
     "ms",
     "the length; written 90 (a bare number is seconds), 1m30s, 2:00 or 1h",
     "duration > 2:30",
     nullptr,
     PropertyListing::Listed,
     {"length", "time", "playtime", "runtime"}},
    {KX_KEY(kMetaDataBitrate),
     KXValueType::Long,
     {},
     {"bitrate"},
     PropertyKind::WholeNumber,
     "kbit/s",
     "the audio bit rate",
     "bitrate >= 256"},
    {KX_KEY(kMetaDataSampleRate),
     KXValueType::Long,
     {},
     {"samplerate"},
     PropertyKind::WholeNumber,
     "Hz",
     "the audio sample rate",
     "samplerate = 44100"},
    {KX_KEY(kMetaDataChannels),
     KXValueType::Long,
     {},
     {"channels"},
     PropertyKind::WholeNumber,
     "",
     "the number of audio channels",
     "channels = 1"},
    // Documents and photos: written by the readers of host/documents, host/photos and host/pdf.
    {KX_KEY(kMetaDataPageCount),
     KXValueType::Long,
     {},
     {"pages"},
     PropertyKind::WholeNumber,
     "",
     "a document's pages (a presentation's slides)",
     "pages > 10"},
    {KX_KEY(kMetaDataWordCount),
     KXValueType::Long,
     {},
     {"words"},
     PropertyKind::WholeNumber,
     "",
     "a document's words, as its writer counted them",
     "words < 500"},
    {KX_KEY(kMetaDataWidth),
     KXValueType::Long,
     {},
     {"width"},
     PropertyKind::WholeNumber,
     "px",
     "a photo's width",
     "width >= 4000"},
    {KX_KEY(kMetaDataHeight),
     KXValueType::Long,
     {},
     {"height"},
     PropertyKind::WholeNumber,
     "px",
     "a photo's height",
     "height >= 3000"},
    {KX_KEY(kMetaDataCameraMake),
     KXValueType::String,
     {},
     {"make"},
     PropertyKind::Text,
     "",
     "the maker of the camera that took the photo",
     "make contains canon"},
    {KX_KEY(kMetaDataCameraModel),
     KXValueType::String,
     {},
     {"model", "camera"},
     PropertyKind::Text,
     "",
     "the camera's model",
     "model contains \"EOS\""},
    {KX_KEY(kMetaDataLensModel),
     KXValueType::String,
     {},
     {"lens"},
     PropertyKind::Text,
     "",
     "the lens the photo was taken with",
     "lens contains 50mm"},
    {KX_KEY(kMetaDataOrientation),
     KXValueType::Long,
     {},
     {"orientation"},
     PropertyKind::WholeNumber,
     "",
     "how the photo is to be turned: 1 upright, 3 upside down, 6 and 8 a quarter turn",
     "orientation = 6"},
    {KX_KEY(kMetaDataRating),
     KXValueType::Long,
     {},
     {"rating", "stars"},
     PropertyKind::WholeNumber,
     "",
     "a photo's rating, 1 to 5 stars",
     "rating >= 4"},
    {KX_KEY(kMetaDataLatitude),
     KXValueType::Double,
     {},
     {"latitude", "lat"},
     PropertyKind::Decimal,
     "degrees",
     "where the photo was taken: north positive, south negative",
     "latitude > 48.5"},
    {KX_KEY(kMetaDataLongitude),
     KXValueType::Double,
     {},
     {"longitude", "long"},
     PropertyKind::Decimal,
     "degrees",
     "where the photo was taken: east positive, west negative",
     "longitude < -2.1"},
    {KX_KEY(kMetaDataSize),
     KXValueType::Int64,
     {},
     {"size"},
     PropertyKind::Size,
     "bytes",
     "the file's size; written 500 (bytes), 500k, 10MB (1000s) or 1.5GiB (1024s)",
     "size > 10MB"},
    {KX_KEY(kMetaDataModified),
     KXValueType::Int64,
     {},
     {"modified"},
     PropertyKind::Date,
     "ticks",
     "the file's last write; written as a date, in local time",
     "modified >= 2024-01"},
    // No stored key: the data services read the text each time it is asked for.
    {KX_KEY(kSearchPropertyFullText),
     KXValueType::None,
     {},
     {"content"},
     PropertyKind::Text,
     "",
     "the words inside the file: plain text and source, Markdown, HTML, RTF, DOCX, XLSX, PPTX, ODT, ODS, ODP, "
     "EPUB and PDF, up to --content-cap of text; tested after the other conditions of an and",
     "content contains \"quarterly report\"",
     nullptr,
     PropertyListing::Listed,
     {"fulltext", "body", "text"}},
};

#undef KX_KEY

// The row of a key given as its wide constant (the same pointer, not an equal text); the number of rows
// when there is none.
constexpr size_t PropertyRowOf(const wchar_t* wideKey) noexcept
{
    for (size_t index = 0; index < std::size(kPropertyTable); ++index) {
        if (kPropertyTable[index].wideKey == wideKey) return index;
    }
    return std::size(kPropertyTable);
}

constexpr bool IsStoredKey(const PropertyEntry& entry) noexcept
{
    return entry.type != KXValueType::None;
}

constexpr size_t StoredKeyCount() noexcept
{
    size_t count = 0;
    for (const PropertyEntry& entry : kPropertyTable) count += IsStoredKey(entry) ? 1 : 0;
    return count;
}

constexpr size_t ListedPropertyCount() noexcept
{
    size_t count = 0;
    for (const PropertyEntry& entry : kPropertyTable) count += entry.listing == PropertyListing::Listed ? 1 : 0;
    return count;
}

// A key that a writer of records names: it compiles only when the key has a stored row
// (kMetaDataKey<kMetaDataTitle>), so that no key reaches the data services without one.
template <const wchar_t* WideKey>
struct KXStoredKey
{
    static constexpr size_t row = PropertyRowOf(WideKey);
    static_assert(row < std::size(kPropertyTable), "the key has no row in kPropertyTable");
    static_assert(IsStoredKey(kPropertyTable[row]), "the key's row has no value type");
    static constexpr const wchar_t* key = WideKey;
};
template <const wchar_t* WideKey>
inline constexpr const wchar_t* kMetaDataKey = KXStoredKey<WideKey>::key;

#endif
