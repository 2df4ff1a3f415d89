// The key table and the format rows against what the data services read and
// what host/README.md says of them: a key added as a row but read nowhere,
// or documented nowhere, fails here.
#include <gtest/gtest.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>
#include <vector>
#include "KXPropertyTable.h"
#include "MediaTestSupport.h"
#include "tests/common/MarkdownTable.h"
#include "host/dataservices/MediaFormatReaders.h"

using namespace mediatest;

namespace {

using markdown::Cells;

// The body rows of host/README.md's table whose heading row is heading.
std::vector<Cells> ReadmeTable(const std::string& heading)
{
    std::ifstream file(WindowsPath(KX_SOURCE_DIR "/host/README.md").c_str(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    const std::vector<Cells> rows = markdown::TableAfter(text.str(), heading);
    EXPECT_FALSE(rows.empty()) << heading;
    return rows;
}

const char* TypeName(KXValueType type)
{
    switch (type) {
    case KXValueType::String: return "String";
    case KXValueType::Long: return "Long";
    case KXValueType::Int64: return "Int64";
    case KXValueType::DateTime: return "DateTime";
    case KXValueType::Double: return "Double";
    case KXValueType::None: break;
    }
    return "";
}

bool HasValueOfType(IKXCFMediaObjectMetaData* metaData, const PropertyEntry& entry)
{
    switch (entry.type) {
    case KXValueType::String: return StringProperty(metaData, entry.wideKey).has_value();
    case KXValueType::Long: return LongProperty(metaData, entry.wideKey).has_value();
    case KXValueType::Int64: return Int64Property(metaData, entry.wideKey).has_value();
    case KXValueType::DateTime: return DateTimeTicks(metaData, entry.wideKey).has_value();
    case KXValueType::Double: return DoubleProperty(metaData, entry.wideKey).has_value();
    case KXValueType::None: break;
    }
    return false;
}

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

} // namespace

// Each of a few formats tagged with every tag the table names (and a date), read back: between them every
// stored key has a value of its row's type, so a row whose reading was forgotten fails.
TEST(PropertyTable, EveryStoredKeyIsReadWithItsType)
{
    TemporaryFolder folder;
    std::set<std::string> read;
    for (const wchar_t* source : {L"xing.mp3", L"no-tags.flac"}) {
        const std::wstring path = folder.Path() + L"\\" + source;
        ASSERT_TRUE(::CopyFileW((TagLibTestDataFolder() + L"\\" + source).c_str(), path.c_str(), FALSE));
        {
            TagLib::FileRef file(path.c_str());
            ASSERT_FALSE(file.isNull());
            TagLib::PropertyMap tags;
            for (const PropertyEntry& entry : kPropertyTable) {
                if (entry.tags[0] == nullptr) continue;
                const char* value = entry.type == KXValueType::Long ? "7" : entry.key;
                tags.insert(entry.tags[0], TagLib::StringList(TagLib::String(value)));
            }
            tags.replace("DATE", TagLib::StringList(TagLib::String("2004-05-12")));
            file.file()->setProperties(tags);
            ASSERT_TRUE(file.save());
        }
        const ReadOutcome outcome = ReadMetaDataOfFile(path);
        ASSERT_EQ(S_OK, outcome.hr) << Narrow(source);
        for (const PropertyEntry& entry : kPropertyTable) {
            if (IsStoredKey(entry) && HasValueOfType(outcome.metaData.Get(), entry)) read.insert(entry.key);
        }
    }
    // The keys of documents and photos, from what real tools wrote.
    for (const char* fixture : {"documents/report.docx", "photos/camera.jpg"}) {
        const ReadOutcome outcome =
            ReadMetaDataOfFile(WindowsPath(std::string(KX_SOURCE_DIR "/tests/fixtures/") + fixture));
        ASSERT_EQ(S_OK, outcome.hr) << fixture;
        for (const PropertyEntry& entry : kPropertyTable) {
            if (IsStoredKey(entry) && HasValueOfType(outcome.metaData.Get(), entry)) read.insert(entry.key);
        }
    }
    for (const PropertyEntry& entry : kPropertyTable) {
        if (IsStoredKey(entry)) {
            EXPECT_EQ(1u, read.count(entry.key)) << entry.key << " was read from no fixture";
        }
    }
}

// A hidden row is there for a listed one; every listed row is a query's property.
TEST(PropertyTable, EveryHiddenKeyIsTheLastTickOfAListedOne)
{
    for (const PropertyEntry& hidden : kPropertyTable) {
        if (hidden.listing != PropertyListing::Hidden) continue;
        bool used = false;
        for (const PropertyEntry& entry : kPropertyTable) {
            used = used || (entry.listing == PropertyListing::Listed && entry.lastTickKey != nullptr &&
                            std::string(entry.lastTickKey) == hidden.key);
        }
        EXPECT_TRUE(used) << hidden.key;
    }
}

// host/README.md's table of stored keys: one row per stored key, with its type and the tags it is read from.
TEST(PropertyTable, ReadmeKeyTableIsTheTable)
{
    std::map<std::string, Cells> documented;
    for (const Cells& cells : ReadmeTable("| key | type | from |")) {
        ASSERT_EQ(3u, cells.size());
        const std::string key = cells[0].substr(1, cells[0].size() - 2); // without its backticks
        EXPECT_TRUE(documented.emplace(key, cells).second) << key << " is documented twice";
    }
    size_t stored = 0;
    for (const PropertyEntry& entry : kPropertyTable) {
        if (!IsStoredKey(entry)) continue;
        ++stored;
        SCOPED_TRACE(entry.key);
        const auto row = documented.find(entry.key);
        ASSERT_NE(documented.end(), row) << "not documented";
        EXPECT_EQ(TypeName(entry.type), row->second[1]);
        for (const char* tag : entry.tags) {
            if (tag != nullptr) {
                EXPECT_NE(std::string::npos, row->second[2].find(tag)) << tag;
            }
        }
    }
    EXPECT_EQ(stored, documented.size()) << "the README documents a key the table lacks";
}

// host/README.md's format table: the format rows in their order, with their extensions and content checks.
TEST(PropertyTable, ReadmeFormatTableIsTheFormatRows)
{
    std::vector<Cells> rows;
    for (size_t index = 0; index < MediaFormatCount(); ++index) {
        const MediaFormat& format = GetMediaFormat(index);
        std::string extensions;
        for (const wchar_t* const* extension = format.extensions; *extension != nullptr; ++extension) {
            if (!extensions.empty()) extensions += ", ";
            extensions += Narrow(*extension);
        }
        rows.push_back({Narrow(format.name), extensions.empty() ? "-" : extensions,
                        format.isSupported == nullptr ? "extension only" : "content"});
    }
    EXPECT_EQ(rows, ReadmeTable("| format | extensions | known by |"));
}
