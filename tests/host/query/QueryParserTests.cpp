#include <gtest/gtest.h>
#include <string>
#include "QueryTreeText.h"
#include "host/query/QueryParser.h"

namespace {

struct AcceptedQuery
{
    const KXCHAR* query;
    const char* tree;
};

const AcceptedQuery g_accepted[] = {
    {KX_TEXT("KXSEARCH.Property.Title contains \"night\""),
     "(contains KXSEARCH.Property.Title \"night\")"},
    {KX_TEXT("KXDS.MetaData.Album = Abbey"), "(= KXDS.MetaData.Album \"Abbey\")"},
    // Dotted names pass exactly as written, letter case included.
    {KX_TEXT("kxsearch.property.title != x"), "(!= kxsearch.property.title \"x\")"},
    {KX_TEXT("name contains .mp3"), "(contains KXSEARCH.Property.FileName \".mp3\")"},
    {KX_TEXT("Title = \"A\""), "(= KXSEARCH.Property.Title \"A\")"},
    {KX_TEXT("artist contains bach or creator contains bach"),
     "(or (contains KXSEARCH.Property.Creator \"bach\") (contains KXSEARCH.Property.Creator \"bach\"))"},
    {KX_TEXT("any doesNotContain live"), "(doesNotContain KXSEARCH.DefaultFields \"live\")"},
    {KX_TEXT("album derivedfrom x"), "(derivedfrom KXDS.MetaData.Album \"x\")"},
    {KX_TEXT("track >= 3"), "(>= KXDS.MetaData.TrackNumber \"3\")"},
    {KX_TEXT("year<1999"), "(< KXDS.MetaData.Year \"1999\")"},
    {KX_TEXT("year<=-5 and year>1.5e3"),
     "(and (<= KXDS.MetaData.Year \"-5\") (> KXDS.MetaData.Year \"1.5e3\"))"},
    {KX_TEXT("genre exists true"), "(exists KXDS.MetaData.Genre \"true\")"},
    // Operators the plug-in does not know are handed on for it to answer.
    {KX_TEXT("title matchPhrase \"a b\""), "(matchPhrase KXSEARCH.Property.Title \"a b\")"},
    {KX_TEXT("title Contains x"), "(Contains KXSEARCH.Property.Title \"x\")"},
    // A term alone searches the default fields.
    {KX_TEXT("night"), "(contains KXSEARCH.DefaultFields \"night\")"},
    {KX_TEXT("\"two words\""), "(contains KXSEARCH.DefaultFields \"two words\")"},
    {KX_TEXT("\"say \\\"hi\\\" \\\\ bye\""), "(contains KXSEARCH.DefaultFields \"say \"hi\" \\ bye\")"},
    {KX_TEXT("\"\""), "(contains KXSEARCH.DefaultFields \"\")"},
    {KX_TEXT("title contains \"\\u00e9t\\u00e9\""), "(contains KXSEARCH.Property.Title \"u00e9tu00e9\")"},
    {KX_TEXT("title contains \u00e9t\u00e9"), "(contains KXSEARCH.Property.Title \"\\u00E9t\\u00E9\")"},
    // The logical words in any letter case, kept as written; "and" binds tighter; chains fold left.
    {KX_TEXT("a AND b Or c"),
     "(Or (AND (contains KXSEARCH.DefaultFields \"a\") (contains KXSEARCH.DefaultFields \"b\")) "
     "(contains KXSEARCH.DefaultFields \"c\"))"},
    {KX_TEXT("a or b and c"),
     "(or (contains KXSEARCH.DefaultFields \"a\") (and (contains KXSEARCH.DefaultFields \"b\") "
     "(contains KXSEARCH.DefaultFields \"c\")))"},
    {KX_TEXT("a and b and c"),
     "(and (and (contains KXSEARCH.DefaultFields \"a\") (contains KXSEARCH.DefaultFields \"b\")) "
     "(contains KXSEARCH.DefaultFields \"c\"))"},
    {KX_TEXT(" ( a or b ) and\tc\n"),
     "(and (or (contains KXSEARCH.DefaultFields \"a\") (contains KXSEARCH.DefaultFields \"b\")) "
     "(contains KXSEARCH.DefaultFields \"c\"))"},
    {KX_TEXT("((title=x))"), "(= KXSEARCH.Property.Title \"x\")"},
    // In the literal's place any word is a literal, "and" included.
    {KX_TEXT("title contains and"), "(contains KXSEARCH.Property.Title \"and\")"},
};

TEST(QueryParser, AcceptedQueriesGiveTheirTrees)
{
    for (const AcceptedQuery& row : g_accepted) {
        SCOPED_TRACE(ToAscii(row.query));
        QueryTree tree;
        QueryError error;
        ASSERT_TRUE(ParseQuery(row.query, &tree, &error)) << ToAscii(FormatQueryError(error));
        EXPECT_EQ(row.tree, FormatQueryTree(tree));
    }
}

struct MalformedQuery
{
    const KXCHAR* query;
    const char* error;
};

const MalformedQuery g_malformed[] = {
    {KX_TEXT(""), "position 1: expected a search term, a comparison or \"(\", found the end of the query"},
    {KX_TEXT("   "), "position 4: expected a search term, a comparison or \"(\", found the end of the query"},
    {KX_TEXT("title contains"),
     "position 15: expected a literal (a quoted text, a word or a number) after the operator \"contains\", "
     "found the end of the query"},
    {KX_TEXT("title = )"),
     "position 9: expected a literal (a quoted text, a word or a number) after the operator \"=\", found \")\""},
    {KX_TEXT("title = = x"),
     "position 9: expected a literal (a quoted text, a word or a number) after the operator \"=\", found \"=\""},
    {KX_TEXT("foo contains x"),
     "position 1: expected a dotted property name or a property alias (see host/README.md), found the word "
     "\"foo\""},
    {KX_TEXT("title contains x y"),
     "position 18: expected \"and\", \"or\" or the end of the query, found the word \"y\""},
    {KX_TEXT("a and"), "position 6: expected a search term, a comparison or \"(\", found the end of the query"},
    {KX_TEXT("or a"), "position 1: expected a search term, a comparison or \"(\", found the word \"or\""},
    {KX_TEXT("a and or b"), "position 7: expected a search term, a comparison or \"(\", found the word \"or\""},
    {KX_TEXT("(a or b"), "position 8: expected \")\", found the end of the query"},
    {KX_TEXT("(a \"b\")"), "position 4: expected \"and\", \"or\" or \")\", found the quoted text \"b\""},
    {KX_TEXT("a)"), "position 2: expected \"and\", \"or\" or the end of the query, found \")\""},
    {KX_TEXT("()"), "position 2: expected a search term, a comparison or \"(\", found \")\""},
    {KX_TEXT("title contains \"night"),
     "position 16: unterminated quoted text: expected a closing '\"' before the end of the query"},
    {KX_TEXT("\"ends in a backslash\\\""),
     "position 1: unterminated quoted text: expected a closing '\"' before the end of the query"},
    {KX_TEXT("title ! x"), "position 7: expected \"!=\", found a lone \"!\""},
};

TEST(QueryParser, MalformedQueriesNameThePositionAndWhatWasExpected)
{
    for (const MalformedQuery& row : g_malformed) {
        SCOPED_TRACE(ToAscii(row.query));
        QueryTree tree;
        QueryError error;
        ASSERT_FALSE(ParseQuery(row.query, &tree, &error)) << FormatQueryTree(tree);
        EXPECT_EQ(row.error, ToAscii(FormatQueryError(error)));
        EXPECT_TRUE(tree.nodes.empty());
    }
}

KXString Nested(size_t depth)
{
    return KXString(depth, KXCHAR('(')) + KX_TEXT("a") + KXString(depth, KXCHAR(')'));
}

TEST(QueryParser, NestingIsLimitedWithAnError)
{
    QueryTree tree;
    QueryError error;
    EXPECT_TRUE(ParseQuery(Nested(MaxQueryNesting), &tree, &error)) << ToAscii(FormatQueryError(error));
    EXPECT_EQ("(contains KXSEARCH.DefaultFields \"a\")", FormatQueryTree(tree));

    ASSERT_FALSE(ParseQuery(Nested(100000), &tree, &error));
    EXPECT_EQ("position 257: parentheses nested deeper than 256 levels", ToAscii(FormatQueryError(error)));
}

TEST(QueryParser, LongFlatChainFoldsLeftWithoutRecursion)
{
    const size_t terms = 100000;
    KXString query = KX_TEXT("t0");
    for (size_t i = 1; i < terms; ++i) query += KX_TEXT(" and t") + KXString(1, KXCHAR('0' + i % 10));
    QueryTree tree;
    QueryError error;
    ASSERT_TRUE(ParseQuery(query, &tree, &error)) << ToAscii(FormatQueryError(error));
    ASSERT_EQ(2 * terms - 1, tree.nodes.size());

    // Walk down the left spine: every logical node's right child is the next term from the end.
    size_t index = tree.root;
    for (size_t term = terms - 1; term > 0; --term) {
        const QueryNode& node = tree.nodes[index];
        ASSERT_EQ(QueryNodeKind::Logical, node.kind);
        const QueryNode& right = tree.nodes[node.right];
        ASSERT_EQ(QueryNodeKind::Comparison, right.kind);
        ASSERT_EQ(KXString(1, KXCHAR('0' + term % 10)), right.literal.substr(1));
        index = node.left;
    }
    EXPECT_EQ(KX_TEXT("t0"), tree.nodes[index].literal);
}

} // namespace
