#include "QueryMatch.h"
#include <utility>
#include "AsciiText.h"
#include "PropertyCatalogue.h"
#include "QueryOperators.h"
#include "text/CaseFolding.h"

namespace {

int64_t ReadDecimal(const KXString& text) noexcept
{
    const bool negative = !text.empty() && text[0] == '-';
    uint64_t magnitude = 0;
    for (size_t index = negative ? 1 : 0; index < text.size(); ++index) {
        magnitude = magnitude * 10 + static_cast<uint64_t>(text[index] - '0');
    }
    return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

// Letters and digits of any script continue a word; spaces and punctuation end it.
bool IsWordUnit(KXCHAR unit) noexcept
{
    if (unit < 0x80) {
        return (unit >= '0' && unit <= '9') || (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z') ||
               unit == '_';
    }
    const bool punctuation = (unit >= 0x80 && unit <= 0xBF) || unit == 0xD7 || unit == 0xF7 ||
                             (unit >= 0x2000 && unit <= 0x206F) || (unit >= 0x3000 && unit <= 0x303F) ||
                             (unit >= 0xFF00 && unit <= 0xFF0F);
    return !punctuation;
}

bool ContainsWord(const KXString& text, const KXString& word) noexcept
{
    for (size_t at = text.find(word); at != KXString::npos; at = text.find(word, at + 1)) {
        const size_t after = at + word.size();
        const bool startBounded = at == 0 || !IsWordUnit(text[at - 1]);
        const bool endBounded = after == text.size() || !IsWordUnit(text[after]);
        if (startBounded && endBounded) return true;
    }
    return false;
}

bool EndsWith(const KXString& text, const KXString& end) noexcept
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A tag's several values are joined with "; ", but a file's own texts are one value each, whatever they hold:
// the name "a; b.txt", its path, its extension and the words inside it.
bool HoldsSeveralValues(const KXString& property)
{
    static const KXString single[] = {FromAscii(kFileNameKey), FromAscii(kPathKey), FromAscii(kExtensionKey),
                                      FromAscii(kSearchPropertyFullTextA)};
    for (const KXString& key : single) {
        if (property == key) return false;
    }
    return true;
}

// One of the values (or all of them as shown, joined) is the literal.
bool EqualsOneValue(const KXString& text, const KXString& literal, bool severalValues)
{
    if (text == literal) return true;
    if (!severalValues) return false;
    const KXString separator = FromAscii(kValueSeparatorA);
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        if (text.compare(start, end == KXString::npos ? KXString::npos : end - start, literal) == 0) return true;
        if (end == KXString::npos) return false;
        start = end + separator.size();
    }
}

template <typename Value>
bool Ordered(SearchOperatorId id, const Value& value, const Value& literal)
{
    switch (id) {
    case SearchOperatorId::Equal: return value == literal;
    case SearchOperatorId::NotEqual: return value != literal;
    case SearchOperatorId::Less: return value < literal;
    case SearchOperatorId::LessOrEqual: return value <= literal;
    case SearchOperatorId::Greater: return value > literal;
    case SearchOperatorId::GreaterOrEqual: return value >= literal;
    default: return false;
    }
}

} // namespace

QueryMatcher::QueryMatcher(const QueryTree& query, const TextForms& forms)
    : m_query(query), m_forms(forms), m_literals(query.nodes.size()), m_numbers(query.nodes.size(), 0)
{
    for (size_t index = 0; index < query.nodes.size(); ++index) {
        const QueryNode& node = query.nodes[index];
        if (node.kind != QueryNodeKind::Comparison) continue;
        if (node.numeric) m_numbers[index] = ReadDecimal(node.literal);
        else m_literals[index] = Prepared(node.literal);
    }
}

KXString QueryMatcher::Prepared(const KXString& text) const
{
    KXString folded;
    FoldCase(m_forms.composed != nullptr ? m_forms.composed(text) : text, folded);
    return folded;
}

bool QueryMatcher::MatchesComparison(const QueryNode& node, const KXString& literal, QueryCandidate& candidate) const
{
    const SearchOperatorDescriptor* op = FindOperator(node.text);
    if (op == nullptr) return false;
    if (node.numeric) {
        int64_t value = 0;
        const size_t index = static_cast<size_t>(&node - m_query.nodes.data());
        return candidate.Number(node.property, &value) && Ordered(op->id, value, m_numbers[index]);
    }
    const bool severalValues = HoldsSeveralValues(node.property);
    std::vector<KXString> texts;
    candidate.Texts(node.property, &texts);
    for (const KXString& raw : texts) {
        if (raw.empty()) continue;
        const KXString text = Prepared(raw);
        bool found = false;
        switch (op->id) {
        case SearchOperatorId::Contains:
        case SearchOperatorId::DoesNotContain: {
            const bool contains =
                node.match == TextMatch::WholeWord ? ContainsWord(text, literal) : text.find(literal) != KXString::npos;
            found = contains == (op->id == SearchOperatorId::Contains);
            break;
        }
        case SearchOperatorId::Equal:
        case SearchOperatorId::NotEqual: {
            const bool equal = node.match == TextMatch::EndsWith ? EndsWith(text, literal)
                                                                 : EqualsOneValue(text, literal, severalValues);
            found = equal == (op->id == SearchOperatorId::Equal);
            break;
        }
        default: found = Ordered(op->id, text, literal); break;
        }
        if (found) return true;
    }
    return false;
}

bool QueryMatcher::Matches(QueryCandidate& candidate) const
{
    if (m_query.root == QueryNode::None) return false;
    // A chain of a thousand terms is a thousand levels deep, so the walk keeps its own stack; "and" and "or"
    // look at their right side only when the left does not decide, so that no tag is read in vain.
    struct Step
    {
        size_t node;
        int stage; // 0: not begun; 1: the left answer is on top; 2: the answer is on top
    };
    std::vector<Step> steps{{m_query.root, 0}};
    std::vector<bool> answers;
    while (!steps.empty()) {
        const Step step = steps.back();
        steps.pop_back();
        const QueryNode& node = m_query.nodes[step.node];
        if (node.kind == QueryNodeKind::Comparison) {
            answers.push_back(MatchesComparison(node, m_literals[step.node], candidate));
            continue;
        }
        if (step.stage == 0) {
            steps.push_back({step.node, 1});
            steps.push_back({node.left, 0});
            continue;
        }
        if (node.kind == QueryNodeKind::Not) {
            answers.back() = !answers.back();
            continue;
        }
        if (step.stage == 1) {
            const SearchConnectiveDescriptor* connective = FindConnectiveNamed(node.text.data(), node.text.size());
            const bool isAnd = connective != nullptr && connective->id == SearchConnectiveId::And;
            if (answers.back() != isAnd) continue; // false for "and", true for "or": decided
            answers.pop_back();
            steps.push_back({step.node, 2});
            steps.push_back({node.right, 0});
        }
    }
    return !answers.empty() && answers.back();
}
