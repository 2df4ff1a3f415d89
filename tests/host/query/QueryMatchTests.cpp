// The exact answer kxsearch checks each result against, and the wider tree the
// plug-in is sent for it.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include "QueryTreeText.h"
#include "host/query/QueryMatch.h"
#include "host/query/QueryParser.h"
#include "host/query/QueryWidening.h"

namespace {

// A file's values by key; the default fields are the texts of KXSEARCH.DefaultFields.
class FakeCandidate final : public QueryCandidate
{
public:
    FakeCandidate(std::map<std::string, std::vector<KXString>> texts, std::map<std::string, int64_t> numbers)
        : m_texts(std::move(texts)), m_numbers(std::move(numbers))
    {}

    void Texts(const KXString& key, std::vector<KXString>* texts) override
    {
        const auto found = m_texts.find(ToAscii(key));
        *texts = found == m_texts.end() ? std::vector<KXString>() : found->second;
    }

    bool Number(const KXString& key, int64_t* number) override
    {
        const auto found = m_numbers.find(ToAscii(key));
        if (found == m_numbers.end()) return false;
        *number = found->second;
        return true;
    }

private:
    std::map<std::string, std::vector<KXString>> m_texts;
    std::map<std::string, int64_t> m_numbers;
};

// Only "e" with a combining acute has two forms here.
KXString Replaced(const KXString& text, const KXString& from, const KXString& to)
{
    KXString result = text;
    for (size_t at = result.find(from); at != KXString::npos; at = result.find(from, at + to.size())) {
        result.replace(at, from.size(), to);
    }
    return result;
}
KXString Composed(const KXString& text)
{
    return Replaced(text, KX_TEXT("e\u0301"), KX_TEXT("\u00e9"));
}
KXString Decomposed(const KXString& text)
{
    return Replaced(text, KX_TEXT("\u00e9"), KX_TEXT("e\u0301"));
}
const TextForms kForms{Composed, Decomposed};

const char kGenre[] = "KXDS.MetaData.Genre";
const char kTitle[] = "KXSEARCH.Property.Title";
const char kName[] = "KXSEARCH.Property.FileName";

TEST(QueryMatch, EachCandidateGetsTheQuerysOwnAnswer)
{
    const struct
    {
        const KXCHAR* query;
        FakeCandidate candidate;
        bool matches;
    } rows[] = {
        // not is the whole opposite; != and doesNotContain need the value.
        {KX_TEXT("not genre = rock"), {{}, {}}, true},
        {KX_TEXT("not genre = rock"), {{{kGenre, {KX_TEXT("Pop; Rock")}}}, {}}, false},
        {KX_TEXT("genre != rock"), {{}, {}}, false},
        {KX_TEXT("genre != rock"), {{{kGenre, {KX_TEXT("Pop; Rock")}}}, {}}, false},
        {KX_TEXT("genre != rock"), {{{kGenre, {KX_TEXT("Rock and Roll")}}}, {}}, true},
        {KX_TEXT("title doesNotContain x"), {{}, {}}, false},
        // = is one of the values, or the whole text as shown; an empty text is missing.
        {KX_TEXT("genre = \"ROCK\""), {{{kGenre, {KX_TEXT("Pop; Rock")}}}, {}}, true},
        {KX_TEXT("genre = \"pop; rock\""), {{{kGenre, {KX_TEXT("Pop; Rock")}}}, {}}, true},
        {KX_TEXT("genre = rock"), {{{kGenre, {KX_TEXT("Rock and Roll")}}}, {}}, false},
        {KX_TEXT("has genre"), {{{kGenre, {KX_TEXT("")}}}, {}}, false},
        // A file's own texts are one value each, "; " or not.
        {KX_TEXT("path = b.txt"), {{{"KXSEARCH.Property.Path", {KX_TEXT("/m/a; b.txt")}}}, {}}, false},
        // Whole words, ends of names, either Unicode form.
        {KX_TEXT("title containsWord live"), {{{kTitle, {KX_TEXT("Alive")}}}, {}}, false},
        {KX_TEXT("title containsWord live"), {{{kTitle, {KX_TEXT("Alive (LIVE)")}}}, {}}, true},
        {KX_TEXT("name = \"*.mp3\""), {{{kName, {KX_TEXT("a.mp3.part")}}}, {}}, false},
        {KX_TEXT("name = \"*.mp3\""), {{{kName, {KX_TEXT("A.MP3")}}}, {}}, true},
        {KX_TEXT("title:caf\u00e9"), {{{kTitle, {KX_TEXT("Cafe\u0301 Noir")}}}, {}}, true},
        // Numbers: a duration orders as a quantity; the default fields are any of them.
        {KX_TEXT("duration > 3m"), {{}, {{"KXDS.MetaData.Duration", 180000}}}, false},
        {KX_TEXT("duration > 3m"), {{}, {{"KXDS.MetaData.Duration", 180001}}}, true},
        {KX_TEXT("night and not year < 2000"),
         {{{kName, {KX_TEXT("a.ogg")}}, {"KXSEARCH.DefaultFields", {KX_TEXT("x"), KX_TEXT("Night Song")}}}, {}},
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ToAscii(row.query));
        QueryTree tree;
        QueryError error;
        ASSERT_TRUE(ParseQuery(row.query, &tree, &error)) << ToAscii(FormatQueryError(error));
        FakeCandidate candidate = row.candidate;
        EXPECT_EQ(row.matches, QueryMatcher(tree, kForms).Matches(candidate));
    }
}

TEST(QueryWidening, ThePlugInsTreeFindsEveryAnswerAndSaysWhetherItIsExact)
{
    const struct
    {
        const KXCHAR* query;
        const char* tree;
        bool exact;
    } rows[] = {
        {KX_TEXT("name:x and year > 1990"),
         "(and (contains KXSEARCH.Property.FileName \"x\") (> KXDS.MetaData.Year \"1990\"))", true},
        // Every file has a name, so its opposite comparisons are the whole opposite.
        {KX_TEXT("not (name:x or name = y)"),
         "(and (doesNotContain KXSEARCH.Property.FileName \"x\") (!= KXSEARCH.Property.FileName \"y\"))", true},
        // Any file may lack a tag: every file the rest allows, its metadata read first for the check.
        {KX_TEXT("name:x -artist:y"),
         "(and (contains KXSEARCH.Property.FileName \"x\") (or (>= KXDS.MetaData.Size \"-9223372036854775808\") "
         "(>= KXSEARCH.Property.FileName \"\")))",
         false},
        {KX_TEXT("path:x or ext != flac"),
         "(or (>= KXSEARCH.Property.FileName \"\") (>= KXSEARCH.Property.FileName \"\"))", false},
        {KX_TEXT("genre = rock and genre != pop"),
         "(and (contains KXDS.MetaData.Genre \"rock\") (>= KXDS.MetaData.Genre \"\"))", false},
        {KX_TEXT("artist:caf\u00e9 or title doesNotContain cafe\u0301"),
         "(or (or (contains KXSEARCH.Property.Creator \"caf\\u00E9\") (contains KXSEARCH.Property.Creator "
         "\"cafe\\u0301\")) (and (doesNotContain KXSEARCH.Property.Title \"caf\\u00E9\") (doesNotContain "
         "KXSEARCH.Property.Title \"cafe\\u0301\")))",
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ToAscii(row.query));
        QueryTree tree;
        QueryError error;
        ASSERT_TRUE(ParseQuery(row.query, &tree, &error)) << ToAscii(FormatQueryError(error));
        const PluginQuery widened = WidenForPlugin(tree, kForms);
        EXPECT_EQ(row.tree, FormatQueryTree(widened.tree));
        EXPECT_EQ(row.exact, widened.exact);
    }
}

} // namespace
