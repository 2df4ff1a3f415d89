#include "QueryNegation.h"
#include <vector>
#include "AsciiText.h"
#include "PropertyCatalogue.h"
#include "QueryFailure.h"
#include "QueryOperators.h"

namespace {

const char NameAlternatives[] =
    ": negate one property instead, as in \"not title contains live\", \"title doesNotContain live\" or "
    "\"genre != rock\"";

[[noreturn]] void FailNegation(size_t position, const KXString& what, const char* why)
{
    FailAt(position, FromAscii("\"not\" cannot negate ") + what + FromAscii(why));
}

void NegateComparison(QueryNode* node, size_t position)
{
    switch (node->origin) {
    case QueryTermOrigin::BareWord:
        FailNegation(position, FromAscii("the search term ") + Quoted(node->literal),
                     (std::string(", which looks in the name and in several tags: the plug-in cannot find the "
                                  "files that lack a tag") +
                      NameAlternatives)
                         .c_str());
    case QueryTermOrigin::Presence:
        FailNegation(position, FromAscii("a test for a value of ") + node->property,
                     ": a missing value cannot be asked for, since the plug-in answers every comparison on a "
                     "missing value false");
    case QueryTermOrigin::Comparison: break;
    }
    if (node->property == FromAscii(kDefaultFieldsKey)) {
        FailNegation(
            position, FromAscii("a search of the default fields"),
            (std::string(": the plug-in cannot find the files that lack one of them") + NameAlternatives).c_str());
    }
    const SearchOperatorDescriptor* op = FindOperator(node->text);
    if (op == nullptr || !HasOpposite(*op)) FailNegation(position, FromAscii("the operator ") + Quoted(node->text), "");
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
