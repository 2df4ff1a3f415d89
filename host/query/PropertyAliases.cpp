#include "PropertyAliases.h"
#include "AsciiText.h"

namespace {

struct PropertyAlias
{
    const char* alias;
    const char* property;
};

// Kept in step with the table in host/README.md.
const PropertyAlias g_aliases[] = {
    {"name", "KXSEARCH.Property.FileName"},
    {"filename", "KXSEARCH.Property.FileName"},
    {"title", "KXSEARCH.Property.Title"},
    {"creator", "KXSEARCH.Property.Creator"},
    {"artist", "KXSEARCH.Property.Creator"},
    {"any", "KXSEARCH.DefaultFields"},
    {"album", "KXDS.MetaData.Album"},
    {"albumartist", "KXDS.MetaData.AlbumArtist"},
    {"summary", "KXDS.MetaData.Summary"},
    {"keywords", "KXDS.MetaData.Keywords"},
    {"comment", "KXDS.MetaData.Comment"},
    {"genre", "KXDS.MetaData.Genre"},
    {"composer", "KXDS.MetaData.Composer"},
    {"year", "KXDS.MetaData.Year"},
    {"track", "KXDS.MetaData.TrackNumber"},
    {"date", "KXDS.MetaData.Date"},
    {"duration", "KXDS.MetaData.Duration"},
    {"bitrate", "KXDS.MetaData.Bitrate"},
    {"samplerate", "KXDS.MetaData.SampleRate"},
    {"channels", "KXDS.MetaData.Channels"},
};

} // namespace

const char* FindPropertyAlias(const KXString& word) noexcept
{
    for (const PropertyAlias& entry : g_aliases) {
        if (EqualsAsciiIgnoringCase(word, entry.alias)) return entry.property;
    }
    return nullptr;
}
