// A content condition of an "and" is tested after the cheap ones, wherever it is written.
#include <gtest/gtest.h>
#include "QueryTreeText.h"
#include "host/query/QueryParser.h"
#include "host/query/QueryTestOrder.h"

namespace {

struct OrderRow
{
    const KXCHAR* query;
    const char* tree;
};

// The rows give the tree after reordering. In the third, the joins nest to the left: the inner AND
// swaps to put size ahead of content, while the outer one has content on both sides and keeps its
// order. In the fourth, the or group holds a content condition, so the whole group moves behind
// year with its own order unchanged.
const OrderRow kOrderRows[] = {
    {KX_TEXT("content contains x and name:.pdf"),
     "(and (contains KXSEARCH.Property.FileName \".pdf\") (contains KXSEARCH.FullText \"x\"))"},
    {KX_TEXT("name:.pdf and content contains x"),
     "(and (contains KXSEARCH.Property.FileName \".pdf\") (contains KXSEARCH.FullText \"x\"))"},
    {KX_TEXT("content contains x AND size > 1k and content doesNotContain y"),
     "(and (AND (> KXDS.MetaData.Size \"1000\") (contains KXSEARCH.FullText \"x\")) "
     "(doesNotContain KXSEARCH.FullText \"y\"))"},
    {KX_TEXT("(content contains x or title:x) and year > 1990"),
     "(and (> KXDS.MetaData.Year \"1990\") (or (contains KXSEARCH.FullText \"x\") (contains "
     "KXSEARCH.Property.Title \"x\")))"},
    // An "or" keeps its order.
    {KX_TEXT("content contains x or name:.pdf"),
     "(or (contains KXSEARCH.FullText \"x\") (contains KXSEARCH.Property.FileName \".pdf\"))"},
};

TEST(QueryTestOrder, ContentConditionsOfAnAndComeLast)
{
    for (const OrderRow& row : kOrderRows) {
        SCOPED_TRACE(ToAscii(row.query));
        QueryTree tree;
        QueryError error;
        // A query that fails to parse ends the test with the parser's message, since there would
        // be no tree to compare.
        ASSERT_TRUE(ParseQuery(row.query, &tree, &error)) << ToAscii(FormatQueryError(error));
        TestContentLast(&tree);
        EXPECT_EQ(FormatQueryTree(tree), row.tree);
    }
}

} // namespace
