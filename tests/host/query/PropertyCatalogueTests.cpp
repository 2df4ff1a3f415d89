/*
 * Checks how property names lead to catalogue rows: exact lookup by key or alias, the suggestion
 * for a misspelt name, and the printed listing. Lookup ignores letter case, so names must differ
 * by more than case, which one test verifies over the whole catalogue. The listing is compared
 * with the catalogue's own size, so a new property needs no change there.
 */
#include <gtest/gtest.h>
#include <set>
#include <string>
#include "QueryTreeText.h"
#include "host/query/PropertyCatalogue.h"
#include "host/query/PropertyCatalogueText.h"

namespace {

TEST(PropertyCatalogue, AliasesAndKeysFindTheirRowInAnyLetterCase)
{
    const struct
    {
        const KXCHAR* name;
        const char* key;
    } rows[] = {
        {KX_TEXT("artist"), "KXSEARCH.Property.Creator"},
        {KX_TEXT("CREATOR"), "KXSEARCH.Property.Creator"},
        {KX_TEXT("kxds.metadata.year"), "KXDS.MetaData.Year"},
        {KX_TEXT("date"), "KXDS.MetaData.DateTicks"},
        {KX_TEXT("Size"), "KXDS.MetaData.Size"},
        {KX_TEXT("modified"), "KXDS.MetaData.Modified"},
        {KX_TEXT("KXSEARCH.DEFAULTFIELDS"), "KXSEARCH.DefaultFields"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ToAscii(row.name));
        const PropertyEntry* entry = FindProperty(row.name);
        ASSERT_NE(nullptr, entry);
        EXPECT_STREQ(row.key, entry->key);
    }
    // The whole name must match: the beginning of a key, an empty name and an alias with its colon
    // find nothing.
    EXPECT_EQ(nullptr, FindProperty(KX_TEXT("KXDS.MetaData")));
    EXPECT_EQ(nullptr, FindProperty(KX_TEXT("")));
    EXPECT_EQ(nullptr, FindProperty(KX_TEXT("artist:")));
}

TEST(PropertyCatalogue, NamesAreUniqueSoThatEveryNameHasOneMeaning)
{
    std::set<std::string> names;
    for (const PropertyEntry& entry : PropertyCatalogue()) {
        // A row has two alias slots, and an unused one is null.
        for (const char* name : {entry.key, entry.aliases[0], entry.aliases[1]}) {
            if (name == nullptr) continue;
            std::string folded(name);
            // The cast matters because tolower is undefined for negative char values.
            for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_TRUE(names.insert(folded).second) << name;
        }
    }
}

TEST(PropertyCatalogue, ClosestNameIsInItsProperCase)
{
    EXPECT_STREQ("KXDS.MetaData.Genre", ClosestPropertyName(KX_TEXT("kxds.metadata.gnre")));
    EXPECT_STREQ("artist", ClosestPropertyName(KX_TEXT("artst")));
    // A dotted name is offered a dotted key, never an alias.
    EXPECT_STREQ("KXSEARCH.Property.Title", ClosestPropertyName(KX_TEXT("KXSEARCH.Property.Titel")));
}

TEST(PropertyCatalogue, ListingHasAHeadingAndOneAlignedLinePerProperty)
{
    const KXString listing = RenderPropertyCatalogue();
    const std::string text(listing.begin(), listing.end()); // ASCII
    size_t lines = 0;
    size_t keyColumn = std::string::npos;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        ASSERT_NE(std::string::npos, end) << text;
        const std::string line = text.substr(start, end - start);
        // In a property line the first capital K has to be the start of the key, so an alias with
        // one would break this check.
        const size_t column = line.find(lines == 0 ? "KEY" : "K");
        if (lines == 0) keyColumn = column;
        EXPECT_EQ(keyColumn, column) << line;
        ++lines;
        start = end + 1;
    }
    const size_t properties = static_cast<size_t>(PropertyCatalogue().end() - PropertyCatalogue().begin());
    // The extra line is the heading.
    EXPECT_EQ(properties + 1, lines);
    // The unit of a bare duration is told where the durations are listed.
    const size_t duration = text.find("\nduration ");
    ASSERT_NE(std::string::npos, duration) << text;
    // The match begins with the line feed before the line, hence the steps of one: the search for
    // the end would otherwise find that same line feed.
    const std::string line = text.substr(duration + 1, text.find('\n', duration + 1) - duration - 1);
    EXPECT_NE(std::string::npos, line.find(" ms ")) << line;
    EXPECT_NE(std::string::npos, line.find("a bare number is seconds")) << line;
    EXPECT_NE(std::string::npos, text.find("\nname, filename ")) << text;
}

} // namespace
