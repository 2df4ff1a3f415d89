#include "PropertyCatalogue.h"
#include "AsciiText.h"

namespace {

constexpr PropertyKind Text = PropertyKind::Text;
constexpr PropertyKind Number = PropertyKind::WholeNumber;
constexpr PropertyKind Degrees = PropertyKind::Decimal;

// Host/README.md shows this table; a test checks that the two agree.
const PropertyEntry g_catalogue[] = {
    {kDefaultFieldsKey,
     {"any", "tags"},
     Text,
     "",
     "title, title or file name, artist (author), album, summary, keywords and comment: any of them",
     "tags contains night"},
    {kFileNameKey, {"name", "filename"}, Text, "", "the file's name with its extension", "name contains .flac"},
    {kSearchPropertyTitleA,
     {"title"},
     Text,
     "",
     "the title tag or a document's or photo's title",
     "title contains night"},
    {kSearchPropertyCreatorA,
     {"artist", "creator"},
     Text,
     "",
     "the artist tag, a document's author or a photo's creator",
     "artist contains quinn"},
    {kMetaDataTitleA, {}, Text, "", "the title tag", "KXDS.MetaData.Title = \"Paper Moon\""},
    {kMetaDataTitleOrFileNameA,
     {},
     Text,
     "",
     "the title tag, else the file's name",
     "KXDS.MetaData.TitleOrFileName contains moon"},
    {kMetaDataCreatorA, {}, Text, "", "the artist tag", "KXDS.MetaData.Creator contains quinn"},
    {kMetaDataAlbumA, {"album"}, Text, "", "the album tag", "album contains cathedral"},
    {kMetaDataAlbumArtistA, {"albumartist"}, Text, "", "the album artist tag", "albumartist contains holm"},
    {kMetaDataSummaryA,
     {"summary"},
     Text,
     "",
     "the subtitle tag, a document's subject or a photo's caption",
     "summary contains live"},
    {kMetaDataKeywordsA,
     {"keywords"},
     Text,
     "",
     "the keywords tag, a document's or photo's keywords",
     "keywords contains rain"},
    {kMetaDataCommentA, {"comment"}, Text, "", "the comment tag, else the description", "comment contains kitchen"},
    {kMetaDataGenreA, {"genre"}, Text, "", "the genre tag", "genre = folk"},
    {kMetaDataComposerA, {"composer"}, Text, "", "the composer tag", "composer contains bach"},
    {kMetaDataCopyrightA, {"copyright"}, Text, "", "the copyright tag", "copyright contains 1999"},
    {kMetaDataYearA, {"year"}, Number, "", "the year the date tag starts with", "year >= 1990"},
    {kMetaDataTrackNumberA, {"track"}, Number, "", "the track number", "track <= 3"},
    {kMetaDataDateTicksA,
     {"date", "taken"},
     PropertyKind::Date,
     "ticks",
     "the tag's date, a document's creation or a photo's taking, as precise as the file says (a year, month, day or "
     "time); written 1975, 1975-11-21, 1975-11-21T10:20",
     "date >= 1975-11-21",
     kMetaDataDateLastTicksA},
    {kMetaDataDateA,
     {},
     PropertyKind::DateTime,
     "",
     "the tag's date as a date-time, which no literal compares with: use date",
     "date < 2000",
     kMetaDataDateLastTicksA},
    {kMetaDataDurationA,
     {"duration"},
     PropertyKind::Duration,
     "ms",
     "the length; written 90 (a bare number is seconds), 1m30s, 2:00 or 1h",
     "duration > 2:30"},
    {kMetaDataBitrateA, {"bitrate"}, Number, "kbit/s", "the audio bit rate", "bitrate >= 256"},
    {kMetaDataSampleRateA, {"samplerate"}, Number, "Hz", "the audio sample rate", "samplerate = 44100"},
    {kMetaDataChannelsA, {"channels"}, Number, "", "the number of audio channels", "channels = 1"},
    {kMetaDataPageCountA, {"pages"}, Number, "", "a document's pages (a presentation's slides)", "pages > 10"},
    {kMetaDataWordCountA, {"words"}, Number, "", "a document's words, as its writer counted them", "words < 500"},
    {kMetaDataWidthA, {"width"}, Number, "px", "a photo's width", "width >= 4000"},
    {kMetaDataHeightA, {"height"}, Number, "px", "a photo's height", "height >= 3000"},
    {kMetaDataCameraMakeA, {"make"}, Text, "", "the maker of the camera that took the photo", "make contains canon"},
    {kMetaDataCameraModelA, {"model", "camera"}, Text, "", "the camera's model", "model contains \"EOS\""},
    {kMetaDataLensModelA, {"lens"}, Text, "", "the lens the photo was taken with", "lens contains 50mm"},
    {kMetaDataOrientationA,
     {"orientation"},
     Number,
     "",
     "how the photo is to be turned: 1 upright, 3 upside down, 6 and 8 a quarter turn",
     "orientation = 6"},
    {kMetaDataRatingA, {"rating", "stars"}, Number, "", "a photo's rating, 1 to 5 stars", "rating >= 4"},
    {kMetaDataLatitudeA,
     {"latitude", "lat"},
     Degrees,
     "degrees",
     "where the photo was taken: north positive, south negative",
     "latitude > 48.5"},
    {kMetaDataLongitudeA,
     {"longitude", "long"},
     Degrees,
     "degrees",
     "where the photo was taken: east positive, west negative",
     "longitude < -2.1"},
    {kMetaDataSizeA,
     {"size"},
     PropertyKind::Size,
     "bytes",
     "the file's size; written 500 (bytes), 500k, 10MB (1000s) or 1.5GiB (1024s)",
     "size > 10MB"},
    {kMetaDataModifiedA,
     {"modified"},
     PropertyKind::Date,
     "ticks",
     "the file's last write; written as a date, in local time",
     "modified >= 2024-01"},
    {kSearchPropertyFullTextA,
     {"content"},
     Text,
     "",
     "the words inside the file: plain text and source, Markdown, HTML, RTF, DOCX, XLSX, PPTX, ODT, ODS, ODP, "
     "EPUB and PDF, up to --content-cap of text; tested after the other conditions of an and",
     "content contains \"quarterly report\""},
};

bool IsDotted(const KXString& name) noexcept
{
    return name.find(static_cast<KXCHAR>('.')) != KXString::npos;
}

} // namespace

PropertyCatalogueRange PropertyCatalogue() noexcept
{
    return {std::begin(g_catalogue), std::end(g_catalogue)};
}

const PropertyEntry* FindProperty(const KXString& name) noexcept
{
    for (const PropertyEntry& entry : g_catalogue) {
        if (EqualsAsciiIgnoringCase(name, entry.key)) return &entry;
        for (const char* alias : entry.aliases) {
            if (alias != nullptr && EqualsAsciiIgnoringCase(name, alias)) return &entry;
        }
    }
    return nullptr;
}

const char* ClosestPropertyName(const KXString& name) noexcept
{
    const bool dotted = IsDotted(name);
    const char* closest = nullptr;
    size_t closestDistance = 0;
    const auto consider = [&](const char* candidate) {
        const size_t distance = AsciiEditDistance(name, candidate);
        if (closest != nullptr && distance >= closestDistance) return;
        closest = candidate;
        closestDistance = distance;
    };
    for (const PropertyEntry& entry : g_catalogue) {
        // A name no query can compare is no help.
        if (entry.kind == PropertyKind::DateTime) continue;
        for (const char* alias : entry.aliases) {
            if (alias != nullptr && !dotted) consider(alias);
        }
        consider(entry.key);
    }
    return closest;
}

const char* PropertyKindName(PropertyKind kind) noexcept
{
    switch (kind) {
    case PropertyKind::Text: return "text";
    case PropertyKind::WholeNumber: return "number";
    case PropertyKind::Decimal: return "decimal";
    case PropertyKind::Duration: return "duration";
    case PropertyKind::Size: return "size";
    case PropertyKind::Date: return "date";
    case PropertyKind::DateTime: return "date-time";
    }
    return "";
}

KXString PropertyAliasList(const PropertyEntry& entry)
{
    KXString list;
    for (const char* alias : entry.aliases) {
        if (alias == nullptr) continue;
        if (!list.empty()) list += FromAscii(", ");
        list += FromAscii(alias);
    }
    return list.empty() ? FromAscii("-") : list;
}
