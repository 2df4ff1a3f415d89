#include "QueryWidening.h"
#include <cstdint>
#include <limits>
#include <string>
#include <vector>
#include "AsciiText.h"
#include "PropertyCatalogue.h"
#include "QueryNegation.h"
#include "QueryOperators.h"

namespace {

// What one node of the query became in the plug-in's tree.
struct Widened
{
    size_t node = QueryNode::None;
    bool exact = true;    // the plug-in finds exactly what the query's node finds
    bool nameOnly = true; // every comparison is on the file name, which every entry has
    bool reads = false;   // some comparison needs the file's metadata
};

KXString Connective(SearchConnectiveId id)
{
    return FromAscii(DescribeConnective(id).word);
}

bool IsKey(const QueryNode& node, const char* key)
{
    return node.property == FromAscii(key);
}

// Properties the plug-in cannot look up; kxsearch answers them from the path.
bool IsPathProperty(const QueryNode& node)
{
    return IsKey(node, kPathKey) || IsKey(node, kExtensionKey);
}

// The operands of a "not" that became every file are left behind: the tree keeps only what its root uses, in
// the same order (children before parents).
void DropUnused(QueryTree* tree)
{
    std::vector<bool> used(tree->nodes.size(), false);
    std::vector<size_t> pending{tree->root};
    while (!pending.empty()) {
        const size_t index = pending.back();
        pending.pop_back();
        used[index] = true;
        const QueryNode& node = tree->nodes[index];
        if (node.left != QueryNode::None) pending.push_back(node.left);
        if (node.right != QueryNode::None) pending.push_back(node.right);
    }
    std::vector<size_t> moved(tree->nodes.size(), QueryNode::None);
    size_t kept = 0;
    for (size_t index = 0; index < tree->nodes.size(); ++index) {
        if (!used[index]) continue;
        QueryNode node = std::move(tree->nodes[index]);
        if (node.left != QueryNode::None) node.left = moved[node.left];
        if (node.right != QueryNode::None) node.right = moved[node.right];
        tree->nodes[kept] = std::move(node);
        moved[index] = kept++;
    }
    tree->nodes.resize(kept);
    tree->root = moved[tree->root];
}

class Widening
{
public:
    Widening(const QueryTree& query, const TextForms& forms) : m_query(query), m_forms(forms) {}

    PluginQuery Run()
    {
        std::vector<Widened> widened(m_query.nodes.size());
        for (size_t index = 0; index < m_query.nodes.size(); ++index) {
            const QueryNode& node = m_query.nodes[index];
            switch (node.kind) {
            case QueryNodeKind::Comparison: widened[index] = Comparison(node); break;
            case QueryNodeKind::Logical: {
                const Widened& left = widened[node.left];
                const Widened& right = widened[node.right];
                widened[index] = {AddLogicalNode(&m_result.tree, node.text, left.node, right.node),
                                  left.exact && right.exact, left.nameOnly && right.nameOnly,
                                  left.reads || right.reads};
                break;
            }
            case QueryNodeKind::Not: widened[index] = Not(widened[node.left]); break;
            }
        }
        const Widened& root = widened[m_query.root];
        m_result.tree.root = root.node;
        m_result.tree.warnings = m_query.warnings;
        m_result.exact = root.exact;
        DropUnused(&m_result.tree);
        return std::move(m_result);
    }

private:
    // A name's comparisons are exact and every entry has one, so the opposite operators give exactly the
    // entries the operand does not find. Anything else could be missing: every entry is a candidate.
    Widened Not(const Widened& operand)
    {
        if (operand.exact && operand.nameOnly) {
            NegateQuery(&m_result.tree, operand.node, 0);
            return operand;
        }
        return Everything(operand.reads);
    }

    // Every entry; reading the metadata first, when the check will need it, lets the plug-in's worker
    // read it once and hand it over with the result.
    Widened Everything(bool reads)
    {
        const size_t anyName = AddComparisonNode(&m_result.tree, OperatorName(SearchOperatorId::GreaterOrEqual),
                                                 FromAscii(kFileNameKey), KXString());
        if (!reads) return {anyName, false, false, false};
        const size_t anySize =
            AddComparisonNode(&m_result.tree, OperatorName(SearchOperatorId::GreaterOrEqual), FromAscii(kMetaDataSizeA),
                              FromAscii(std::to_string(std::numeric_limits<int64_t>::min()).c_str()));
        return {AddLogicalNode(&m_result.tree, Connective(SearchConnectiveId::Or), anySize, anyName), false, false,
                true};
    }

    static KXString OperatorName(SearchOperatorId id) { return FromAscii(DescribeOperator(id).name); }

    static bool IsOrdering(SearchOperatorId id)
    {
        return id == SearchOperatorId::Less || id == SearchOperatorId::LessOrEqual || id == SearchOperatorId::Greater ||
               id == SearchOperatorId::GreaterOrEqual;
    }

    bool HasTwoForms(const KXString& text) const
    {
        return m_forms.composed != nullptr && m_forms.decomposed != nullptr &&
               m_forms.composed(text) != m_forms.decomposed(text);
    }

    Widened Comparison(const QueryNode& node)
    {
        const bool name = IsKey(node, kFileNameKey);
        if (IsPathProperty(node)) return PathComparison(node);
        const SearchOperatorDescriptor* op = FindOperator(node.text);
        const SearchOperatorId id = op == nullptr ? SearchOperatorId::Contains : op->id;
        Widened result{QueryNode::None, true, name, !name};
        if (!node.numeric && IsOrdering(id) && HasTwoForms(node.literal)) return Everything(result.reads);
        KXString text = node.text;
        KXString literal = node.literal;
        if (node.match != TextMatch::AsWritten) {
            // A word or an end is found where contains finds its text.
            text = OperatorName(SearchOperatorId::Contains);
            result.exact = false;
        } else if (!node.numeric && !name && id == SearchOperatorId::Equal && !literal.empty()) {
            // One of several values equals the literal: the joined text holds it.
            text = OperatorName(SearchOperatorId::Contains);
            result.exact = false;
        } else if (!node.numeric && !name && id == SearchOperatorId::NotEqual) {
            // None of the values equals it: any value may be the answer.
            text = OperatorName(SearchOperatorId::GreaterOrEqual);
            literal.clear();
            result.exact = false;
        }
        result.node = WithBothForms(node, text, literal, &result.exact);
        return result;
    }

    // The path and the extension: the plug-in can look for the extension in the name; the rest only
    // kxsearch knows.
    Widened PathComparison(const QueryNode& node)
    {
        const SearchOperatorDescriptor* op = FindOperator(node.text);
        const bool positive =
            op != nullptr && (op->id == SearchOperatorId::Contains || op->id == SearchOperatorId::Equal);
        if (!IsKey(node, kExtensionKey) || !positive) return Everything(false);
        const KXString literal = op->id == SearchOperatorId::Equal ? FromAscii(".") + node.literal : node.literal;
        QueryNode inName = node;
        inName.property = FromAscii(kFileNameKey);
        bool exact = false;
        return {WithBothForms(inName, OperatorName(SearchOperatorId::Contains), literal, &exact), false, false, false};
    }

    // A text literal that has two Unicode forms is looked for in both: either finds the value, and neither
    // rules it out.
    size_t WithBothForms(const QueryNode& node, const KXString& text, const KXString& literal, bool* exact)
    {
        const size_t first = AddComparisonNode(&m_result.tree, text, node.property, literal);
        m_result.tree.nodes[first].origin = node.origin;
        if (node.numeric || !HasTwoForms(literal)) return first;
        const KXString composed = m_forms.composed(literal);
        const KXString decomposed = m_forms.decomposed(literal);
        *exact = false;
        const SearchOperatorDescriptor* op = FindOperator(text);
        const bool negative =
            op != nullptr && (op->id == SearchOperatorId::DoesNotContain || op->id == SearchOperatorId::NotEqual);
        m_result.tree.nodes[first].literal = composed;
        const size_t second = AddComparisonNode(&m_result.tree, text, node.property, decomposed);
        m_result.tree.nodes[second].origin = node.origin;
        return AddLogicalNode(&m_result.tree, Connective(negative ? SearchConnectiveId::And : SearchConnectiveId::Or),
                              first, second);
    }

    const QueryTree& m_query;
    const TextForms& m_forms;
    PluginQuery m_result;
};

} // namespace

PluginQuery WidenForPlugin(const QueryTree& query, const TextForms& forms)
{
    if (query.root == QueryNode::None) return PluginQuery{query, true};
    return Widening(query, forms).Run();
}
