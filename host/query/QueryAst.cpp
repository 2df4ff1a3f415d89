#include "QueryAst.h"
#include <string>
#include <utility>
#include "AsciiText.h"

size_t AddComparisonNode(QueryTree* tree, KXString op, KXString property, KXString literal)
{
    QueryNode node;
    node.kind = QueryNodeKind::Comparison;
    node.text = std::move(op);
    node.property = std::move(property);
    node.literal = std::move(literal);
    tree->nodes.push_back(std::move(node));
    return tree->nodes.size() - 1;
}

size_t AddLogicalNode(QueryTree* tree, KXString word, size_t left, size_t right)
{
    QueryNode node;
    node.kind = QueryNodeKind::Logical;
    node.text = std::move(word);
    node.left = left;
    node.right = right;
    tree->nodes.push_back(std::move(node));
    return tree->nodes.size() - 1;
}

size_t AddNotNode(QueryTree* tree, size_t operand)
{
    QueryNode node;
    node.kind = QueryNodeKind::Not;
    node.text = FromAscii("not");
    node.left = operand;
    tree->nodes.push_back(std::move(node));
    return tree->nodes.size() - 1;
}

KXString FormatQueryError(const QueryError& error)
{
    return FromAscii("position ") + FromAscii(std::to_string(error.position).c_str()) + FromAscii(": ") + error.message;
}
