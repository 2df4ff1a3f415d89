#include "QueryTreeText.h"
#include <cstdio>

std::string ToAscii(const KXString& text)
{
    std::string result;
    for (KXCHAR unit : text) {
        if (unit >= 0x20 && unit < 0x7F) {
            result.push_back(static_cast<char>(unit));
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(unit));
        result += escaped;
    }
    return result;
}

namespace {

std::string FormatNode(const QueryTree& tree, size_t index)
{
    const QueryNode& node = tree.nodes[index];
    if (node.kind == QueryNodeKind::Not) return "(not " + FormatNode(tree, node.left) + ")";
    if (node.kind == QueryNodeKind::Logical) {
        return "(" + ToAscii(node.text) + " " + FormatNode(tree, node.left) + " " + FormatNode(tree, node.right) + ")";
    }
    const char* match = node.match == TextMatch::WholeWord ? " word" : node.match == TextMatch::EndsWith ? " end" : "";
    return "(" + ToAscii(node.text) + " " + ToAscii(node.property) + " \"" + ToAscii(node.literal) + "\"" + match + ")";
}

} // namespace

std::string FormatQueryTree(const QueryTree& tree)
{
    return FormatNode(tree, tree.root);
}
