// The exact answer kxsearch checks each result against, and the wider tree the
// plug-in is sent for it.
#include <gtest/gtest.h>
#include <algorithm>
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

// A file whose content comes in pieces of a given size, as the data services read it; counts what it handed.
class StreamingCandidate final : public QueryCandidate
{
public:
    StreamingCandidate(const KXCHAR* content, size_t piece) : m_content(content), m_piece(piece) {}

    void Texts(const KXString&, std::vector<KXString>* texts) override { texts->clear(); }
    bool Number(const KXString&, int64_t*) override { return false; }
    TextSearch SearchText(const KXString&, ContentTextReader& reader) override
    {
        if (m_content == nullptr) return TextSearch::NoText;
        const KXString text = m_content;
        for (size_t at = 0; at < text.size(); at += m_piece) {
            const size_t size = std::min(m_piece, text.size() - at);
            m_handed += size;
            if (!reader.Take(text.data() + at, size)) break;
        }
        return TextSearch::Searched;
    }

    size_t Handed() const noexcept { return m_handed; }

private:
    const KXCHAR* m_content;
    size_t m_piece;
    size_t m_handed = 0;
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

TEST(QueryMatch, ContentIsSearchedAsItComesAndNoFurtherThanTheFirstMatch)
{
    const struct
    {
        const KXCHAR* query;
        const KXCHAR* content; // null: the file has no text
        bool matches;
        bool stopsEarly; // the match is found before the last piece
    } rows[] = {
        {KX_TEXT("content contains \"due friday\""), KX_TEXT("The report is DUE Friday, then more text"), true, true},
        {KX_TEXT("content contains zebra"), KX_TEXT("no such animal here at all"), false, false},
        {KX_TEXT("content doesNotContain report"), KX_TEXT("a report early on, and text after it"), false, true},
        {KX_TEXT("content doesNotContain zebra"), KX_TEXT("no such animal here at all"), true, false},
        // Either Unicode form, composed across a piece's end; folding that grows the text; ideographs.
        {KX_TEXT("content contains caf\u00e9"), KX_TEXT("un cafe\u0301 noir, and more text after it"), true, true},
        {KX_TEXT("content contains STRASSE"), KX_TEXT("die Stra\u00dfe entlang, and more text after it"), true, true},
        {KX_TEXT("content contains \u4e2d\u6587"), KX_TEXT("\u8fd9\u662f\u4e2d\u6587\u3002 and more text after it"),
         true, true},
        // No text, or an empty one, is a missing value: neither operator finds it.
        {KX_TEXT("content doesNotContain zebra"), nullptr, false, false},
        {KX_TEXT("content doesNotContain zebra"), KX_TEXT(""), false, false},
        {KX_TEXT("not content contains zebra"), nullptr, true, false},
    };
    for (const auto& row : rows) {
        for (const size_t piece : {size_t{1}, size_t{3}, size_t{7}, size_t{4096}}) {
            SCOPED_TRACE(ToAscii(row.query) + " in pieces of " + std::to_string(piece));
            QueryTree tree;
            QueryError error;
            ASSERT_TRUE(ParseQuery(row.query, &tree, &error)) << ToAscii(FormatQueryError(error));
            StreamingCandidate candidate(row.content, piece);
            EXPECT_EQ(row.matches, QueryMatcher(tree, kForms).Matches(candidate));
            const size_t length = row.content == nullptr ? 0 : KXString(row.content).size();
            if (piece < 4096) EXPECT_EQ(row.stopsEarly, candidate.Handed() < length);
        }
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

TEST(QueryWidening, AnEngineThatChecksEachCandidateSendsNoContentComparison)
{
    QueryTree tree;
    QueryError error;
    ASSERT_TRUE(ParseQuery(KX_TEXT("name:x and content contains y"), &tree, &error));
    EXPECT_EQ("(and (contains KXSEARCH.Property.FileName \"x\") (contains KXSEARCH.FullText \"y\"))",
              FormatQueryTree(WidenForPlugin(tree, kForms).tree));
    // The files the name allows, their metadata read for the check, which reads the text.
    const PluginQuery checked = WidenForPlugin(tree, kForms, ContentTest::ByCheck);
    EXPECT_EQ("(and (contains KXSEARCH.Property.FileName \"x\") (or (>= KXDS.MetaData.Size "
              "\"-9223372036854775808\") (>= KXSEARCH.Property.FileName \"\")))",
              FormatQueryTree(checked.tree));
    EXPECT_FALSE(checked.exact);
}

} // namespace
