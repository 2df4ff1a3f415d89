#include "QueryNegation.h"
#include <vector>
#include "AsciiText.h"
#include "QueryFailure.h"
#include "QueryOperators.h"

namespace {

void NegateComparison(QueryNode* node, size_t position)
{
    const SearchOperatorDescriptor* op = FindOperator(node->text);
    if (op == nullptr || !HasOpposite(*op)) {
        FailAt(position, FromAscii("\"not\" cannot negate the operator ") + Quoted(node->text));
    }
    node->text = FromAscii(DescribeOperator(op->opposite).name);
}

} // namespace

void NegateQuery(QueryTree* tree, size_t root, size_t position)
{
    // A chain of a thousand terms is a thousand levels deep, so the walk keeps its own stack.
    std::vector<size_t> pending{root};
    while (!pending.empty()) {
        QueryNode& node = tree->nodes[pending.back()];
        pending.pop_back();
        if (node.kind == QueryNodeKind::Comparison) {
            NegateComparison(&node, position);
            continue;
        }
        const SearchConnectiveDescriptor* connective = FindConnectiveNamed(node.text.data(), node.text.size());
        if (connective != nullptr) node.text = FromAscii(DescribeConnective(connective->opposite).word);
        pending.push_back(node.left);
        pending.push_back(node.right);
    }
}
