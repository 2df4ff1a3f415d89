#include "MetaDataPropertyReader.h"
#include <string>
#include <wrl/client.h>
#include <taglib/audioproperties.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>
#include "MetaDataKeys.h"
#include "TagDateTicks.h"
#include "host/values/HostValues.h"
#include "support/ComException.h"
#include "support/HResult.h"
#include "support/UniqueResource.h"

using Microsoft::WRL::ComPtr;
namespace keys = kx::metadata;

namespace {

// Several values of one tag (two artists) are joined, so that "contains"
// finds each of them in the one String.
const wchar_t kValueSeparator[] = L"; ";

class PropertyWriter
{
public:
    explicit PropertyWriter(IKXCFPropertyCollection* properties) noexcept : m_properties(properties) {}

    HRESULT String(const wchar_t* key, const std::wstring& text)
    {
        if (text.empty()) return S_OK;
        ComPtr<IKXValue> value;
        RETURN_IF_FAILED(MakeHostStringValue(text.c_str(), &value));
        return Store(key, value.Get());
    }
    HRESULT Long(const wchar_t* key, long number)
    {
        if (number <= 0) return S_OK;
        ComPtr<IKXValue> value;
        RETURN_IF_FAILED(MakeHostLongValue(number, &value));
        return Store(key, value.Get());
    }
    HRESULT Int64(const wchar_t* key, LONGLONG number)
    {
        if (number <= 0) return S_OK;
        ComPtr<IKXValue> value;
        RETURN_IF_FAILED(MakeHostInt64Value(number, &value));
        return Store(key, value.Get());
    }
    HRESULT DateTime(const wchar_t* key, const std::wstring& text)
    {
        LONGLONG ticks = 0;
        if (!ParseTagDateTicks(text.c_str(), &ticks)) return S_OK;
        ComPtr<IKXValue> value;
        RETURN_IF_FAILED(MakeHostDateTimeValue(ticks, &value));
        return Store(key, value.Get());
    }

private:
    HRESULT Store(const wchar_t* key, IKXValue* value)
    {
        kx::UniqueBstr name(::SysAllocString(key));
        RETURN_IF_NULL_ALLOC(name.Get());
        return m_properties->SetProperty(name.Get(), value);
    }

    IKXCFPropertyCollection* m_properties;
};

std::wstring Joined(const TagLib::PropertyMap& tags, const char* name)
{
    const auto found = tags.find(name);
    if (found == tags.end()) return std::wstring();
    return found->second.toString(kValueSeparator).toWString();
}

std::wstring FirstOf(const TagLib::PropertyMap& tags, const char* name)
{
    const auto found = tags.find(name);
    if (found == tags.end() || found->second.isEmpty()) return std::wstring();
    return found->second.front().toWString();
}

// Vorbis comments often carry the comment as DESCRIPTION.
std::wstring CommentOf(const TagLib::PropertyMap& tags)
{
    std::wstring comment = Joined(tags, "COMMENT");
    return comment.empty() ? Joined(tags, "DESCRIPTION") : comment;
}

HRESULT StoreTags(TagLib::File& file, const wchar_t* fileName, PropertyWriter& writer)
{
    // One map from whichever tag the format prefers; it keeps every value of a tag.
    const TagLib::PropertyMap tags = file.properties();
    const std::wstring title = Joined(tags, "TITLE");
    RETURN_IF_FAILED(writer.String(keys::Title, title));
    RETURN_IF_FAILED(writer.String(keys::TitleOrFileName, title.empty() && fileName ? fileName : title));
    RETURN_IF_FAILED(writer.String(keys::Creator, Joined(tags, "ARTIST")));
    RETURN_IF_FAILED(writer.String(keys::Album, Joined(tags, "ALBUM")));
    RETURN_IF_FAILED(writer.String(keys::Summary, Joined(tags, "SUBTITLE")));
    RETURN_IF_FAILED(writer.String(keys::Keywords, Joined(tags, "KEYWORDS")));
    RETURN_IF_FAILED(writer.String(keys::Comment, CommentOf(tags)));
    RETURN_IF_FAILED(writer.String(keys::Genre, Joined(tags, "GENRE")));
    RETURN_IF_FAILED(writer.String(keys::AlbumArtist, Joined(tags, "ALBUMARTIST")));
    RETURN_IF_FAILED(writer.String(keys::Composer, Joined(tags, "COMPOSER")));
    RETURN_IF_FAILED(writer.DateTime(keys::Date, FirstOf(tags, "DATE")));

    // Year and track number as the format's own tag reads them ("3/12" is 3).
    const TagLib::Tag* tag = file.tag();
    if (tag == nullptr) return S_OK;
    RETURN_IF_FAILED(writer.Long(keys::Year, static_cast<long>(tag->year())));
    return writer.Long(keys::TrackNumber, static_cast<long>(tag->track()));
}

HRESULT StoreAudioProperties(TagLib::File& file, PropertyWriter& writer)
{
    const TagLib::AudioProperties* audio = file.audioProperties();
    if (audio == nullptr) return S_OK;
    RETURN_IF_FAILED(writer.Int64(keys::Duration, audio->lengthInMilliseconds()));
    RETURN_IF_FAILED(writer.Long(keys::Bitrate, audio->bitrate()));
    RETURN_IF_FAILED(writer.Long(keys::SampleRate, audio->sampleRate()));
    return writer.Long(keys::Channels, audio->channels());
}

} // namespace

HRESULT StoreMetaDataProperties(TagLib::File& file, const wchar_t* fileName, IKXCFPropertyCollection* properties)
{
    RETURN_HR_IF_NULL(E_POINTER, properties);
    PropertyWriter writer(properties);
    RETURN_IF_FAILED(StoreTags(file, fileName, writer));
    return StoreAudioProperties(file, writer);
}
