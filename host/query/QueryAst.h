// The plain tree a query's text parses into. Nodes live in one array and name
// their children by index, so that neither building nor destroying a tree of
// any depth recurses.
#pragma once
#include <cstddef>
#include <vector>
#include "text/CodeUnit.h"

enum class QueryNodeKind
{
    Comparison,
    Logical,
    Not, // the opposite of its left child: what that does not find, files without the property included
};

// What a comparison was written as, which decides whether "not" can turn it into its opposite.
enum class QueryTermOrigin
{
    Comparison, // a comparison or prop:value
    BareWord,   // one of the comparisons of a search term
    Presence,   // "has genre", "genre exists"
};

// How a comparison's text is matched beyond what the plug-in's operator does.
enum class TextMatch
{
    AsWritten, // the operator alone
    WholeWord, // contains, bounded on both sides by no letter or digit
    EndsWith,  // "=": the value ends with the literal
};

struct QueryNode
{
    static constexpr size_t None = static_cast<size_t>(-1);

    QueryNodeKind kind = QueryNodeKind::Comparison;
    // The operator of a comparison, or the logical word as written ("AND", "or").
    KXString text;
    // Comparisons only: the property name (aliases resolved) and the literal's text.
    KXString property;
    KXString literal;
    QueryTermOrigin origin = QueryTermOrigin::Comparison;
    // Whether the literal is a whole number (in decimal) compared as one, else a text.
    bool numeric = false;
    TextMatch match = TextMatch::AsWritten;
    // Logical nodes only (and Not, which has only left); children always come before their parent in the array.
    size_t left = None;
    size_t right = None;
};

struct QueryError
{
    // 1-based position in the query text, in code points (a character outside the BMP counts once).
    size_t position = 0;
    // What was expected and what was found instead.
    KXString message;
};

struct QueryTree
{
    std::vector<QueryNode> nodes;
    size_t root = QueryNode::None;
    // What the query means that the person may not have meant ("night*" looked for with its star), in the
    // order of the text; the tree is searched all the same.
    std::vector<QueryError> warnings;
};

// Each appends one node and gives its index.
size_t AddComparisonNode(QueryTree* tree, KXString op, KXString property, KXString literal);
size_t AddLogicalNode(QueryTree* tree, KXString word, size_t left, size_t right);
size_t AddNotNode(QueryTree* tree, size_t operand);

// "position 7: expected ..., found ...".
KXString FormatQueryError(const QueryError& error);
