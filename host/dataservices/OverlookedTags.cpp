#include "OverlookedTags.h"
#include <memory>
#include <taglib/aifffile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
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
    if (file.hasAPETag()) AddMissing(tags, file.APETag()->properties());
    if (file.hasID3v1Tag()) AddMissing(tags, file.ID3v1Tag()->properties());
}

void AddRiffInfoTag(TagLib::File& wavFile, TagLib::PropertyMap& tags)
{
    auto& file = static_cast<TagLib::RIFF::WAV::File&>(wavFile);
    if (!file.hasInfoTag()) return;
    AddMissing(tags, file.InfoTag()->properties());
    // ICRD holds the whole date ("1999-07-14"), of which the INFO tag gives the year.
    AddDate(tags, file.InfoTag()->fieldText("ICRD"));
}

void AddAsfDateAttributes(TagLib::File& asfFile, TagLib::PropertyMap& tags)
{
    // WM/Year often holds the year alone, and these the whole date of the same release.
    static const char* const kDateAttributes[] = {"WM/OriginalReleaseTime", "WM/MediaOriginalBroadcastDateTime"};
    const TagLib::ASF::Tag* tag = static_cast<TagLib::ASF::File&>(asfFile).tag();
    if (tag == nullptr) return;
    for (const char* name : kDateAttributes) {
        const TagLib::ASF::AttributeList values = tag->attribute(name);
        if (!values.isEmpty() && tags.contains(DateName())) AddDate(tags, values.front().toString());
    }
}

void AddAiffTextChunks(TagLib::File& file, TagLib::PropertyMap& tags)
{
    AddMissing(tags, static_cast<AiffFileWithTextChunks&>(file).TextChunks());
}

TagLib::File* OpenAiffWithTextChunks(TagLib::IOStream* stream)
{
    return new AiffFileWithTextChunks(stream);
}

void AddBareId3v2Tag(TagLib::File& file, TagLib::PropertyMap& tags)
{
    // File::properties() knows this file only as a generic tag, which keeps
    // one value per name: the ID3v2 tag's own map replaces it.
    tags = static_cast<BareId3v2TagFile&>(file).Id3v2Properties();
}

TagLib::File* OpenBareId3v2Tag(TagLib::IOStream* stream)
{
    return new BareId3v2TagFile(stream);
}
