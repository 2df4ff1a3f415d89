#include "OverlookedTags.h"
#include <memory>
#include <string>
#include <taglib/aifffile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/wavfile.h>

namespace {

// An ID3v2 tag is looked for at the very start of the stream only.
bool StartsWithId3v2Header(TagLib::File& file)
{
    file.seek(0);
    const TagLib::ByteVector header = file.readBlock(TagLib::ID3v2::Header::size());
    file.seek(0);
    // "ID3", then a version and revision that are never 0xFF.
    return header.size() == TagLib::ID3v2::Header::size() &&
           header.startsWith(TagLib::ID3v2::Header::fileIdentifier()) &&
           static_cast<unsigned char>(header[3]) != 0xFF && static_cast<unsigned char>(header[4]) != 0xFF;
}

const TagLib::String& DateName()
{
    static const TagLib::String name("DATE");
    return name;
}

// TagLib's generic tags (ID3v1, RIFF INFO) know a date only as its year.
void AddDate(TagLib::PropertyMap& tags, const TagLib::String& date)
{
    if (date.isEmpty()) return;
    const auto known = tags.find(DateName());
    if (known == tags.end() || known->second.isEmpty()) {
        tags.replace(DateName(), TagLib::StringList(date));
        return;
    }
    const TagLib::String& said = known->second.front();
    if (date.size() > said.size() && date.startsWith(said)) known->second.front() = date;
}

// ID3v2.3 and older hold several artists in one text joined by "/"
// ("Jay-Z/Linkin Park"), and a name may hold one of its own ("AC/DC"): a text
// is split where every part, without white space at its ends, has three
// characters or more.
TagLib::StringList SplitAtSlashes(const TagLib::String& text)
{
    TagLib::StringList parts;
    for (const TagLib::String& part : TagLib::StringList::split(text, "/")) {
        const TagLib::String trimmed = part.stripWhiteSpace();
        if (trimmed.size() < 3) return TagLib::StringList(text);
        parts.append(trimmed);
    }
    return parts;
}

// The values of the frames that ID3v2.3 defines as lists of names, split.
void SplitId3v23NameLists(const TagLib::ID3v2::Tag* tag, TagLib::PropertyMap& tags)
{
    if (tag == nullptr || tag->header()->majorVersion() > 3) return;
    static const char* const kNameListFrames[][2] = {{"TPE1", "ARTIST"},
                                                     {"TPE2", "ALBUMARTIST"},
                                                     {"TCOM", "COMPOSER"},
                                                     {"TEXT", "LYRICIST"},
                                                     {"TOPE", "ORIGINALARTIST"}};
    const TagLib::ID3v2::FrameListMap& frames = tag->frameListMap();
    for (const auto& [id, property] : kNameListFrames) {
        const auto frame = frames.find(id);
        const auto values = tags.find(property);
        if (frame == frames.end() || frame->second.isEmpty() || values == tags.end()) continue;
        TagLib::StringList split;
        for (const TagLib::String& value : values->second) split.append(SplitAtSlashes(value));
        values->second = split;
    }
}

void AddMissing(TagLib::PropertyMap& tags, const TagLib::PropertyMap& more)
{
    for (const auto& entry : more) {
        if (!tags.contains(entry.first)) tags.insert(entry.first, entry.second);
        else if (entry.first == DateName() && !entry.second.isEmpty()) AddDate(tags, entry.second.front());
    }
}

class AiffFileWithTextChunks final : public TagLib::RIFF::AIFF::File
{
public:
    explicit AiffFileWithTextChunks(TagLib::IOStream* stream)
        : TagLib::RIFF::AIFF::File(stream, true, TagLib::AudioProperties::Fast)
    {}

    TagLib::PropertyMap TextChunks()
    {
        struct TextChunk
        {
            const char* id;
            const char* property;
        };
        static const TextChunk kTextChunks[] = {
            {"NAME", "TITLE"}, {"AUTH", "ARTIST"}, {"ANNO", "COMMENT"}, {"(c) ", "COPYRIGHT"}};
        TagLib::PropertyMap texts;
        for (unsigned int i = 0; i < chunkCount(); ++i) {
            const TagLib::ByteVector id = chunkName(i);
            for (const TextChunk& chunk : kTextChunks) {
                if (id != chunk.id) continue;
                TagLib::ByteVector data = chunkData(i);
                // Writers often end the text with a NUL (and the padding byte with another).
                const int end = data.find('\0');
                if (end >= 0) data.resize(static_cast<unsigned int>(end));
                if (!data.isEmpty()) texts[chunk.property].append(TagLib::String(data, TagLib::String::Latin1));
            }
        }
        return texts;
    }
};

// Valid only when the stream starts with an ID3v2 header.
class BareId3v2TagFile final : public TagLib::File
{
public:
    explicit BareId3v2TagFile(TagLib::IOStream* stream) : TagLib::File(stream)
    {
        if (StartsWithId3v2Header(*this)) {
            m_tag = std::make_unique<TagLib::ID3v2::Tag>(this, 0, TagLib::ID3v2::FrameFactory::instance());
        } else {
            m_tag = std::make_unique<TagLib::ID3v2::Tag>();
            setValid(false);
        }
    }

    TagLib::Tag* tag() const override { return m_tag.get(); }
    TagLib::PropertyMap Id3v2Properties() const { return m_tag->properties(); }
    const TagLib::ID3v2::Tag* Id3v2Tag() const { return m_tag.get(); }
    TagLib::AudioProperties* audioProperties() const override { return nullptr; }
    bool save() override { return false; }

private:
    std::unique_ptr<TagLib::ID3v2::Tag> m_tag;
};

} // namespace

void AddLeadingId3v2Tag(TagLib::File& apeFile, TagLib::PropertyMap& tags)
{
    if (!StartsWithId3v2Header(apeFile)) return;
    const TagLib::ID3v2::Tag leading(&apeFile, 0, TagLib::ID3v2::FrameFactory::instance());
    AddMissing(tags, leading.properties());
}

void AddMpegTrailingTags(TagLib::File& mpegFile, TagLib::PropertyMap& tags)
{
    // File::properties() gives the first tag that holds anything: ID3v2, else APE, else ID3v1.
    auto& file = static_cast<TagLib::MPEG::File&>(mpegFile);
    if (file.hasID3v2Tag()) SplitId3v23NameLists(file.ID3v2Tag(), tags);
    if (file.hasAPETag()) AddMissing(tags, file.APETag()->properties());
    if (file.hasID3v1Tag()) AddMissing(tags, file.ID3v1Tag()->properties());
}

void AddRiffInfoTag(TagLib::File& wavFile, TagLib::PropertyMap& tags)
{
    auto& file = static_cast<TagLib::RIFF::WAV::File&>(wavFile);
    if (file.hasID3v2Tag()) SplitId3v23NameLists(file.ID3v2Tag(), tags);
    if (!file.hasInfoTag()) return;
    AddMissing(tags, file.InfoTag()->properties());
    // ICRD holds the whole date ("1999-07-14"), of which the INFO tag gives the year.
    AddDate(tags, file.InfoTag()->fieldText("ICRD"));
}

// An ASF attribute's value as a text; empty for bytes and GUIDs.
TagLib::String AsfAttributeText(const TagLib::ASF::Attribute& value)
{
    switch (value.type()) {
    case TagLib::ASF::Attribute::UnicodeType: return value.toString();
    case TagLib::ASF::Attribute::BoolType: return value.toBool() ? "1" : "0";
    case TagLib::ASF::Attribute::WordType:
    case TagLib::ASF::Attribute::DWordType:
    case TagLib::ASF::Attribute::QWordType: return TagLib::String(std::to_string(value.toULongLong()));
    default: return TagLib::String();
    }
}

void AddAsfAttributes(TagLib::File& asfFile, TagLib::PropertyMap& tags)
{
    const TagLib::ASF::Tag* tag = static_cast<TagLib::ASF::File&>(asfFile).tag();
    if (tag == nullptr) return;
    // The content description holds one text of each; writers put the further
    // values (a second author) into attributes of the same name, which come after
    // it (some repeat the description's text there: it counts once). TagLib
    // leaves these out, and the compilation flag too.
    static const char* const kDescriptionAttributes[][2] = {{"Title", "TITLE"},
                                                            {"Author", "ARTIST"},
                                                            {"Description", "COMMENT"},
                                                            {"Copyright", "COPYRIGHT"},
                                                            {"WM/IsCompilation", "COMPILATION"}};
    const TagLib::ASF::AttributeListMap& attributes = tag->attributeListMap();
    for (const auto& [name, property] : kDescriptionAttributes) {
        const auto found = attributes.find(name);
        if (found == attributes.end()) continue;
        for (const TagLib::ASF::Attribute& value : found->second) {
            const TagLib::String text = AsfAttributeText(value);
            if (text.isEmpty()) continue;
            TagLib::StringList& known = tags[property];
            if (!known.contains(text)) known.append(text);
        }
    }
    // Any other attribute TagLib has no name for is a field by its own name: WM/Mood's MOOD is TagLib's,
    // a writer's own "WM/Tempo Feel" or "PERFORMER" is TEMPO FEEL or PERFORMER.
    const auto described = [&](const TagLib::String& name) {
        for (const auto& attribute : kDescriptionAttributes) {
            if (name == attribute[0]) return true;
        }
        return false;
    };
    for (const auto& [name, values] : attributes) {
        if (!tags.unsupportedData().contains(name) || described(name)) continue;
        const TagLib::String field = (name.startsWith("WM/") ? name.substr(3) : name).upper();
        if (tags.contains(field)) continue;
        for (const TagLib::ASF::Attribute& value : values) {
            const TagLib::String text = AsfAttributeText(value);
            if (!text.isEmpty()) tags[field].append(text);
        }
    }
    // WM/Year often holds the year alone, and these the whole date of the same release.
    static const char* const kDateAttributes[] = {"WM/OriginalReleaseTime", "WM/MediaOriginalBroadcastDateTime"};
    for (const char* name : kDateAttributes) {
        const TagLib::ASF::AttributeList values = tag->attribute(name);
        if (!values.isEmpty() && tags.contains(DateName())) AddDate(tags, values.front().toString());
    }
}

void AddMp4FreeformAtoms(TagLib::File& mp4File, TagLib::PropertyMap& tags)
{
    // "----:com.apple.iTunes:MOOD" is the field MOOD; TagLib names only the freeform atoms it knows.
    const TagLib::MP4::Tag* tag = static_cast<TagLib::MP4::File&>(mp4File).tag();
    if (tag == nullptr) return;
    for (const auto& [atom, item] : tag->itemMap()) {
        if (!atom.startsWith("----:")) continue;
        const TagLib::String name = atom.substr(static_cast<unsigned int>(atom.rfind(":")) + 1).upper();
        if (!name.isEmpty() && !tags.contains(name)) tags.insert(name, item.toStringList());
    }
}

void AddDescribedLyrics(TagLib::PropertyMap& tags)
{
    static const TagLib::String kLyrics("LYRICS");
    static const TagLib::String kDescribed("LYRICS:");
    TagLib::StringList described;
    for (const auto& [name, values] : tags) {
        if (name.startsWith(kDescribed)) described.append(values);
    }
    if (!described.isEmpty()) tags[kLyrics].append(described);
}

void AddAiffTextChunks(TagLib::File& file, TagLib::PropertyMap& tags)
{
    auto& aiff = static_cast<AiffFileWithTextChunks&>(file);
    if (aiff.hasID3v2Tag()) SplitId3v23NameLists(aiff.tag(), tags);
    AddMissing(tags, aiff.TextChunks());
}

TagLib::File* OpenAiffWithTextChunks(TagLib::IOStream* stream)
{
    return new AiffFileWithTextChunks(stream);
}

void AddBareId3v2Tag(TagLib::File& file, TagLib::PropertyMap& tags)
{
    // File::properties() knows this file only as a generic tag, which keeps
    // one value per name: the ID3v2 tag's own map replaces it.
    auto& bare = static_cast<BareId3v2TagFile&>(file);
    tags = bare.Id3v2Properties();
    SplitId3v23NameLists(bare.Id3v2Tag(), tags);
}

TagLib::File* OpenBareId3v2Tag(TagLib::IOStream* stream)
{
    return new BareId3v2TagFile(stream);
}
