#include "QueryParser.h"
#include <string>
#include <utility>
#include <vector>
#include "AsciiText.h"
#include "PropertyAliases.h"
#include "QueryLexer.h"

namespace {

// Ends a parse: carries the error to ParseQuery.
struct QuerySyntaxError
{
    QueryError error;
};

const char DefaultFieldsProperty[] = "KXSEARCH.DefaultFields";
const char DefaultOperator[] = "contains";

bool IsLogicalWord(const QueryToken& token) noexcept
{
    return token.kind == QueryTokenKind::Word &&
           (EqualsAsciiIgnoringCase(token.text, "and") || EqualsAsciiIgnoringCase(token.text, "or"));
}

bool IsWord(const QueryToken& token, const char* word) noexcept
{
    return token.kind == QueryTokenKind::Word && EqualsAsciiIgnoringCase(token.text, word);
}

bool HasDot(const KXString& text) noexcept
{
    return text.find(static_cast<KXCHAR>('.')) != KXString::npos;
}

KXString Quote(const KXString& text)
{
    return FromAscii("\"") + text + FromAscii("\"");
}

KXString Describe(const QueryToken& token)
{
    switch (token.kind) {
    case QueryTokenKind::Word: return FromAscii("the word ") + Quote(token.text);
    case QueryTokenKind::Quoted: return FromAscii("the quoted text ") + Quote(token.text);
    case QueryTokenKind::End: return FromAscii("the end of the query");
    default: return Quote(token.text);
    }
}

class QueryParser
{
public:
    QueryParser(std::vector<QueryToken> tokens, QueryTree* tree) : m_tokens(std::move(tokens)), m_tree(tree) {}

    void Run()
    {
        const size_t root = ParseOr(0);
        if (Current().kind != QueryTokenKind::End) FailExpected("\"and\", \"or\" or the end of the query");
        m_tree->root = root;
    }

private:
    // "or" and "and" chains are loops that fold to the left; only parentheses recurse.
    size_t ParseOr(size_t depth)
    {
        size_t left = ParseAnd(depth);
        while (IsWord(Current(), "or")) {
            KXString word = Take().text;
            const size_t right = ParseAnd(depth);
            left = AddLogical(std::move(word), left, right);
        }
        return left;
    }

    size_t ParseAnd(size_t depth)
    {
        size_t left = ParsePrimary(depth);
        while (IsWord(Current(), "and")) {
            KXString word = Take().text;
            const size_t right = ParsePrimary(depth);
            left = AddLogical(std::move(word), left, right);
        }
        ExpectJoinOrEnd(depth);
        return left;
    }

    size_t ParsePrimary(size_t depth)
    {
        const QueryToken& token = Current();
        switch (token.kind) {
        case QueryTokenKind::OpenParen: return ParseParenthesized(depth);
        case QueryTokenKind::Quoted: return AddDefaultTerm(Take().text);
        case QueryTokenKind::Word:
            if (IsLogicalWord(token)) break;
            if (StartsComparison()) return ParseComparison();
            return AddDefaultTerm(Take().text);
        default: break;
        }
        FailExpected("a search term, a comparison or \"(\"");
    }

    size_t ParseParenthesized(size_t depth)
    {
        if (depth == MaxQueryNesting) {
            Fail(Current().position, "parentheses nested deeper than " + std::to_string(MaxQueryNesting) +
                                         " levels");
        }
        Take();
        const size_t inner = ParseOr(depth + 1);
        if (Current().kind != QueryTokenKind::CloseParen) FailExpected("\")\"");
        Take();
        return inner;
    }

    // A word followed by an operator (a symbol or any word but "and" and "or") names a property.
    bool StartsComparison() const noexcept
    {
        const QueryToken& next = m_tokens[m_index + 1];
        return next.kind == QueryTokenKind::Symbol || (next.kind == QueryTokenKind::Word && !IsLogicalWord(next));
    }

    size_t ParseComparison()
    {
        const QueryToken& propertyToken = Current();
        KXString property = ResolveProperty(propertyToken);
        Take();
        KXString op = Take().text;
        const QueryToken& literal = Current();
        if (literal.kind != QueryTokenKind::Word && literal.kind != QueryTokenKind::Quoted) {
            FailExpected(FromAscii("a literal (a quoted text, a word or a number) after the operator ") + Quote(op));
        }
        QueryNode node;
        node.kind = QueryNodeKind::Comparison;
        node.text = std::move(op);
        node.property = std::move(property);
        node.literal = Take().text;
        return Add(std::move(node));
    }

    KXString ResolveProperty(const QueryToken& token)
    {
        if (HasDot(token.text)) return token.text;
        const char* aliased = FindPropertyAlias(token.text);
        if (aliased == nullptr) FailExpected("a dotted property name or a property alias (see host/README.md)");
        return FromAscii(aliased);
    }

    // After a term only a join, a closing parenthesis (inside one) or the end may follow.
    void ExpectJoinOrEnd(size_t depth)
    {
        const QueryToken& token = Current();
        if (token.kind == QueryTokenKind::End || IsWord(token, "or")) return;
        if (depth > 0 && token.kind == QueryTokenKind::CloseParen) return;
        FailExpected(depth > 0 ? "\"and\", \"or\" or \")\"" : "\"and\", \"or\" or the end of the query");
    }

    size_t AddDefaultTerm(KXString literal)
    {
        QueryNode node;
        node.kind = QueryNodeKind::Comparison;
        node.text = FromAscii(DefaultOperator);
        node.property = FromAscii(DefaultFieldsProperty);
        node.literal = std::move(literal);
        return Add(std::move(node));
    }

    size_t AddLogical(KXString word, size_t left, size_t right)
    {
        QueryNode node;
        node.kind = QueryNodeKind::Logical;
        node.text = std::move(word);
        node.left = left;
        node.right = right;
        return Add(std::move(node));
    }

    size_t Add(QueryNode node)
    {
        m_tree->nodes.push_back(std::move(node));
        return m_tree->nodes.size() - 1;
    }

    const QueryToken& Current() const noexcept { return m_tokens[m_index]; }

    // The End token is never passed.
    const QueryToken& Take() noexcept
    {
        const QueryToken& token = m_tokens[m_index];
        if (token.kind != QueryTokenKind::End) ++m_index;
        return token;
    }

    [[noreturn]] void FailExpected(const char* expected) { FailExpected(FromAscii(expected)); }

    [[noreturn]] void FailExpected(const KXString& expected)
    {
        QueryError error;
        error.position = Current().position;
        error.message = FromAscii("expected ") + expected + FromAscii(", found ") + Describe(Current());
        throw QuerySyntaxError{std::move(error)};
    }

    [[noreturn]] static void Fail(size_t position, const std::string& message)
    {
        throw QuerySyntaxError{QueryError{position, FromAscii(message.c_str())}};
    }

    std::vector<QueryToken> m_tokens;
    QueryTree* m_tree;
    size_t m_index = 0;
};

} // namespace

bool ParseQuery(const KXString& text, QueryTree* tree, QueryError* error)
{
    *tree = QueryTree();
    std::vector<QueryToken> tokens;
    if (!TokenizeQuery(text, &tokens, error)) return false;
    try {
        QueryParser(std::move(tokens), tree).Run();
    } catch (QuerySyntaxError& failure) {
        *tree = QueryTree();
        *error = std::move(failure.error);
        return false;
    }
    return true;
}
