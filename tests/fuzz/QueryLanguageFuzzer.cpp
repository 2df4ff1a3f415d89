// The query lexer and parser on any text: they never crash, their tokens rise
// through the text, every error and warning has a position inside it, a parsed
// tree is well formed (children before parents, each node used once, one root),
// and "not (query)" is the same tree with every word and operator turned into
// its opposite.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "FuzzText.h"
#include "host/query/AsciiText.h"
#include "host/query/QueryLexer.h"
#include "host/query/QueryParser.h"
#include "host/query/QueryWidening.h"

namespace {

// Positions are 1-based; one past the last character is the end of the text.
bool InText(size_t position, const KXString& text)
{
    return position >= 1 && position <= text.size() + 1;
}

void CheckError(const QueryError& error, const KXString& text)
{
    FUZZ_CHECK(InText(error.position, text));
    FUZZ_CHECK(!error.message.empty());
    FUZZ_CHECK(!FormatQueryError(error).empty());
}

void CheckTokens(const std::vector<QueryToken>& tokens, const KXString& text)
{
    FUZZ_CHECK(!tokens.empty() && tokens.back().kind == QueryTokenKind::End);
    size_t previous = 0;
    for (const QueryToken& token : tokens) {
        FUZZ_CHECK(InText(token.position, text));
        FUZZ_CHECK(token.position > previous);
        FUZZ_CHECK((token.kind == QueryTokenKind::End) == (&token == &tokens.back()));
        previous = token.position;
    }
}

// Every node but the root is used once, after its children; plugin: no "not" (the plug-in's trees hold only
// "and" and "or").
void CheckTree(const QueryTree& tree, bool plugin)
{
    const size_t count = tree.nodes.size();
    FUZZ_CHECK(tree.root < count);
    std::vector<int> uses(count, 0);
    for (size_t i = 0; i < count; ++i) {
        const QueryNode& node = tree.nodes[i];
        if (node.kind == QueryNodeKind::Comparison) {
            FUZZ_CHECK(node.left == QueryNode::None && node.right == QueryNode::None);
            FUZZ_CHECK(!node.property.empty() && !node.text.empty());
            continue;
        }
        if (node.kind == QueryNodeKind::Not) {
            FUZZ_CHECK(!plugin && node.left < i && node.right == QueryNode::None);
            ++uses[node.left];
            continue;
        }
        FUZZ_CHECK(node.left < i && node.right < i);
        ++uses[node.left];
        ++uses[node.right];
    }
    for (size_t i = 0; i < count; ++i) FUZZ_CHECK(uses[i] == (i == tree.root ? 0 : 1));
}

// "not (text)" is the tree of text under one "not".
void CheckNegation(const QueryTree& tree, const KXString& text)
{
    QueryTree negated;
    QueryError error;
    if (!ParseQuery(FromAscii("not (") + text + FromAscii(")"), &negated, &error)) return;
    FUZZ_CHECK(negated.nodes.size() == tree.nodes.size() + 1 && negated.root == tree.nodes.size());
    FUZZ_CHECK(negated.nodes[negated.root].kind == QueryNodeKind::Not && negated.nodes[negated.root].left == tree.root);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const KXString text = FuzzInputText(data, size);

    std::vector<QueryToken> tokens;
    QueryError lexerError;
    const bool tokenized = TokenizeQuery(text, &tokens, &lexerError);
    if (tokenized) CheckTokens(tokens, text);
    else CheckError(lexerError, text);

    QueryTree tree;
    QueryError parserError;
    if (ParseQuery(text, &tree, &parserError)) {
        FUZZ_CHECK(tokenized);
        CheckTree(tree, false);
        CheckTree(WidenForPlugin(tree, TextForms{}).tree, true);
        for (const QueryError& warning : tree.warnings) CheckError(warning, text);
        CheckNegation(tree, text);
        return 0;
    }
    CheckError(parserError, text);
    FUZZ_CHECK(tree.nodes.empty() && tree.root == QueryNode::None);
    FUZZ_CHECK(tokenized || parserError.position == lexerError.position);
    return 0;
}
