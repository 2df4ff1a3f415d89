#include "QueryTestOrder.h"
#include <utility>
#include <vector>
#include "AsciiText.h"
#include "KXPropertyKeys.h"

void TestContentLast(QueryTree* tree)
{
    const KXString fullText = FromAscii(kSearchPropertyFullTextA);
    // Children come before their parents, so one pass in array order knows each side's cost.
    std::vector<bool> readsContent(tree->nodes.size(), false);
    for (size_t index = 0; index < tree->nodes.size(); ++index) {
        QueryNode& node = tree->nodes[index];
        if (node.kind == QueryNodeKind::Comparison) {
            readsContent[index] = node.property == fullText;
            continue;
        }
        if (EqualsAsciiIgnoringCase(node.text, "and") && readsContent[node.left] && !readsContent[node.right])
            std::swap(node.left, node.right);
        readsContent[index] = readsContent[node.left] || readsContent[node.right];
    }
}
