// The tags people search beside the common ones, and every value of a field
// with several, through kxsearch over files tagged here: lyrics, disc, tempo,
// the compilation flag, the format the content is read as, and any other
// field by its own name.
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <taglib/asffile.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
#include "KxSearchFixture.h"
#include "KxSearchProcess.h"

namespace fs = std::filesystem;

namespace {

using Files = std::vector<std::wstring>;

void SetFields(const fs::path& path, const std::vector<std::pair<const char*, const char*>>& fields)
{
    TagLib::FileRef file(path.c_str());
    ASSERT_FALSE(file.isNull()) << path;
    TagLib::PropertyMap tags = file.file()->properties();
    for (const auto& [name, value] : fields) tags[name].append(TagLib::String(value, TagLib::String::UTF8));
    file.file()->setProperties(tags);
    ASSERT_TRUE(file.save()) << path;
}

// sung.flac has lyrics, two moods and a disc; misnamed.mp3 is a FLAC; txxx.mp3 holds its mood in a TXXX
// frame and slashes.mp3 two artists in one ID3v2.3 text; freeform.m4a a mood atom and the compilation flag;
// authors.wma a second author beside the content description's; notes.md is a document.
const fs::path& TaggedFolder()
{
    static const fs::path folder = [] {
        const fs::path made = LibraryCopy().parent_path() / L"tags";
        fs::create_directories(made);
        const fs::path& library = LibraryCopy();
        fs::copy_file(library / L"Classical" / L"Silver Nocturne.flac", made / L"sung.flac");
        fs::copy_file(library / L"Classical" / L"Silver Nocturne.flac", made / L"misnamed.mp3");
        fs::copy_file(library / L"Rock" / L"Paper Moon.mp3", made / L"txxx.mp3");
        fs::copy_file(library / L"Rock" / L"Paper Moon.mp3", made / L"slashes.mp3");
        fs::copy_file(library / L"Rock" / L"Broken Compass.m4a", made / L"freeform.m4a");
        fs::copy_file(library / L"Misc" / L"Smoky Room.wma", made / L"authors.wma");
        std::ofstream(made / L"notes.md") << "---\ntitle: Notes\n---\n# Notes\n\nA kettle, not a song.\n";
        SetFields(made / L"sung.flac", {{"LYRICS", "a kettle sings in the hallway"},
                                        {"MOOD", "melancholic"},
                                        {"MOOD", "calm"},
                                        {"DISCNUMBER", "2/3"},
                                        {"BPM", "96"}});
        {
            TagLib::MPEG::File file((made / L"txxx.mp3").c_str());
            auto* mood = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
            mood->setDescription("MOOD");
            mood->setText("melancholic");
            file.ID3v2Tag(true)->addFrame(mood);
            EXPECT_TRUE(file.save());
        }
        {
            TagLib::MPEG::File file((made / L"slashes.mp3").c_str());
            file.ID3v2Tag(true)->setArtist(L"Jay-Z/Linkin Park");
            EXPECT_TRUE(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v3));
        }
        {
            TagLib::MP4::File file((made / L"freeform.m4a").c_str());
            file.tag()->setItem("----:com.apple.iTunes:MOOD", TagLib::MP4::Item(TagLib::StringList("calm")));
            file.tag()->setItem("cpil", TagLib::MP4::Item(true));
            EXPECT_TRUE(file.save());
        }
        {
            TagLib::ASF::File file((made / L"authors.wma").c_str());
            file.tag()->setArtist(L"Moby");
            file.tag()->addAttribute("Author", TagLib::ASF::Attribute(TagLib::String("Vera Hall")));
            EXPECT_TRUE(file.save());
        }
        return made;
    }();
    return folder;
}

} // namespace

TEST(TagsEndToEnd, EveryTagPeopleSearchIsFoundByItsName)
{
    const struct
    {
        const wchar_t* query;
        Files files;
    } rows[] = {
        {L"lyrics:hallway", {L"sung.flac"}},
        // A search term looks in the name and the default fields, not in the lyrics.
        {L"hallway", {}},
        {L"disc = 2 and bpm > 90", {L"sung.flac"}},
        {L"compilation = 1", {L"freeform.m4a"}},
        // The content decides the format, not the name.
        {L"format = flac", {L"misnamed.mp3", L"sung.flac"}},
        {L"format = mpeg", {L"slashes.mp3", L"txxx.mp3"}},
        {L"format = markdown", {L"notes.md"}},
        {L"tag.mood:melancholic", {L"sung.flac", L"txxx.mp3"}},
        {L"TAG.Mood contains calm", {L"freeform.m4a", L"sung.flac"}},
        // = is one of the field's several values.
        {L"tag.mood = calm", {L"freeform.m4a", L"sung.flac"}},
        {L"artist:\"vera hall\" and artist:moby", {L"authors.wma"}},
        {L"artist:\"linkin park\"", {L"slashes.mp3"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.query, row.query + wcslen(row.query)));
        EXPECT_EQ(row.files, NamesFound(TaggedFolder(), row.query));
    }
}

// Shown by long as read, a field by its own name too (no query names it here).
TEST(TagsEndToEnd, SeveralValuesAreShownApart)
{
    const KxSearchRun run =
        SearchFolder(TaggedFolder(), {L"--format", L"long", L"--fields", L"artist,tag.mood",
                                      L"name = slashes.mp3 or name = authors.wma or name = sung.flac"});
    ASSERT_EQ(0, run.exitCode) << run.err;
    const std::wstring out = run.out;
    EXPECT_NE(std::wstring::npos, out.find(L"Jay-Z; Linkin Park")) << out;
    EXPECT_NE(std::wstring::npos, out.find(L"Moby; Vera Hall")) << out;
    EXPECT_NE(std::wstring::npos, out.find(L"melancholic; calm")) << out;
}
