#include "QueryComparison.h"
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include "AsciiText.h"
#include "QueryFailure.h"
#include "QueryLiterals.h"
#include "QueryOperators.h"

namespace {

// A whole number property is a 32-bit Long; durations, sizes and dates are Int64 values.
constexpr int64_t LongMax = std::numeric_limits<int32_t>::max();
constexpr int64_t LongMin = std::numeric_limits<int32_t>::min();
constexpr int64_t Int64Min = std::numeric_limits<int64_t>::min();

// What a comparison on a date-time property should name instead.
const char DateAlias[] = "date";

KXString Decimal(int64_t value)
{
    return FromAscii(std::to_string(value).c_str());
}

[[noreturn]] void FailLiteral(const QueryToken& name, const QueryToken& literal, const KXString& expected)
{
    FailAt(literal.position, FromAscii("expected ") + expected + FromAscii(" for ") + name.text +
                                 FromAscii(", found ") + Quoted(literal.text));
}

[[noreturn]] void FailLiteral(const QueryToken& name, const QueryToken& literal, const char* expected)
{
    FailLiteral(name, literal, FromAscii(expected));
}

// The literal names a period [first, end), and so may the value: a tag that says only 1999 holds the
// whole year, from its first tick (under key) to its last (under lastKey; the same key for a moment).
// "=" is the value's period inside the literal's, "<" all of it before, ">" all of it after; "!=" is
// every value that "=" does not find. So 1999 is "= 1999" and "< 2000", but not "= 1999-01-01".
size_t AddDateComparison(QueryTree* tree, const KXString& key, const KXString& lastKey, const KXString& op,
                         const TickPeriod& period)
{
    const auto compare = [&](const KXString& of, const char* symbol, int64_t ticks) {
        return AddComparisonNode(tree, FromAscii(symbol), of, Decimal(ticks));
    };
    if (op == FromAscii("<")) return compare(lastKey, "<", period.first);
    if (op == FromAscii("<=")) return compare(lastKey, "<", period.end);
    if (op == FromAscii(">")) return compare(key, ">=", period.end);
    if (op == FromAscii(">=")) return compare(key, ">=", period.first);
    if (op == FromAscii("=")) {
        const size_t from = compare(key, ">=", period.first);
        return AddLogicalNode(tree, FromAscii("and"), from, compare(lastKey, "<", period.end));
    }
    const size_t before = compare(key, "<", period.first);
    return AddLogicalNode(tree, FromAscii("or"), before, compare(lastKey, ">=", period.end));
}

// The literal as the property's value type reads it: whole numbers in decimal.
KXString ConvertedLiteral(const PropertyEntry& property, const QueryToken& name, const QueryToken& literal)
{
    int64_t value = 0;
    switch (property.kind) {
    case PropertyKind::WholeNumber:
        if (!ReadWholeNumber(literal.text, LongMax, &value)) {
            FailLiteral(name, literal, FromAscii("a whole number from 0 to ") + Decimal(LongMax));
        }
        return Decimal(value);
    case PropertyKind::Duration:
        if (!ReadDuration(literal.text, &value)) {
            FailLiteral(name, literal, "a duration (90 or 90s, 1.5s, 500ms, 1m30s, 2:00, 1:02:03, 1h)");
        }
        return Decimal(value);
    case PropertyKind::Size:
        if (!ReadSize(literal.text, &value)) FailLiteral(name, literal, "a size (500, 10MB, 500k, 1.5GiB)");
        return Decimal(value);
    default: return literal.text;
    }
}

} // namespace

const PropertyEntry& ResolveProperty(const QueryToken& name)
{
    const PropertyEntry* entry = FindProperty(name.text);
    if (entry == nullptr) {
        FailAt(name.position, FromAscii("unknown property ") + Quoted(name.text) + FromAscii(": did you mean \"") +
                                  FromAscii(ClosestPropertyName(name.text)) +
                                  FromAscii("\"? (expected a property alias or key of kxsearch --list-properties)"));
    }
    if (entry->kind == PropertyKind::DateTime) {
        const KXString instead = FromAscii(DateAlias);
        FailAt(name.position, FromAscii(entry->key) +
                                  FromAscii(" holds a date-time, which no literal compares with: expected ") +
                                  instead + FromAscii(" (") + FromAscii(FindProperty(instead)->key) +
                                  FromAscii(") instead"));
    }
    return *entry;
}

void CheckComparisonOperator(const PropertyEntry& property, const QueryToken& name, const QueryToken& op)
{
    const KXString expected = FromAscii(" (") + name.text + FromAscii(" takes ") + ExpectedOperators(property.kind) +
                              FromAscii(")");
    switch (CheckOperator(op.text, property.kind)) {
    case OperatorCheck::Valid: return;
    case OperatorCheck::NotForKind:
        FailAt(op.position, FromAscii("the operator ") + Quoted(op.text) + FromAscii(" compares texts, and ") +
                                name.text + FromAscii(" holds a ") + FromAscii(PropertyKindName(property.kind)) +
                                expected);
    case OperatorCheck::NotImplemented:
        FailAt(op.position, FromAscii("the operator ") + Quoted(op.text) +
                                FromAscii(" is not implemented by the plug-in") + expected);
    case OperatorCheck::Unknown: break;
    }
    // Far from every operator, the two words were more likely meant as search terms.
    const char* suggestion = SuggestOperator(op.text, property.kind);
    const KXString hint = suggestion == nullptr
                              ? FromAscii("; to search for the word ") + Quoted(name.text) + FromAscii(", quote it")
                              : FromAscii(": did you mean \"") + FromAscii(suggestion) + FromAscii("\"?");
    FailAt(op.position, FromAscii("unknown operator ") + Quoted(op.text) + hint + expected);
}

void CheckLiteralShape(const PropertyEntry& property, const QueryToken& op, const QueryToken& literal,
                       const QueryToken& following)
{
    // The plug-in fails a search for the empty text, which would end in a silent "no result".
    if (literal.text.empty() && IsTextSearchOperator(op.text)) {
        FailAt(literal.position, FromAscii("expected a text to look for after ") + Quoted(op.text) +
                                     FromAscii(", found the empty text"));
    }
    if (following.kind != QueryTokenKind::Word || following.attached) return;
    // "10 MB" would compare 10 bytes and search for the word "MB".
    const KXString joined = literal.text + following.text;
    int64_t ignored = 0;
    const bool unitApart = (property.kind == PropertyKind::Size && ReadSize(joined, &ignored)) ||
                           (property.kind == PropertyKind::Duration && ReadDuration(joined, &ignored));
    if (unitApart) {
        FailAt(following.position, FromAscii("expected the unit right after the number, as in ") + Quoted(joined) +
                                       FromAscii(", found ") + Quoted(following.text) + FromAscii(" apart"));
    }
}

size_t AddTypedComparison(QueryTree* tree, const PropertyEntry& property, const QueryToken& name,
                          const KXString& op, const QueryToken& literal)
{
    const KXString key = FromAscii(property.key);
    if (property.kind != PropertyKind::Date) {
        return AddComparisonNode(tree, op, key, ConvertedLiteral(property, name, literal));
    }
    TickPeriod period;
    if (!ReadDatePeriod(literal.text, &period)) {
        FailLiteral(name, literal, "a date (1975, 1975-11, 1975-11-21, 1975-11-21T10:20 or 1975-11-21T10:20:30)");
    }
    const KXString lastKey = property.lastTickKey == nullptr ? key : FromAscii(property.lastTickKey);
    return AddDateComparison(tree, key, lastKey, op, period);
}

size_t AddPresenceComparison(QueryTree* tree, const PropertyEntry& property)
{
    // Every text is at least the empty text; every number at least the smallest its type holds.
    KXString smallest;
    if (property.kind == PropertyKind::WholeNumber) smallest = Decimal(LongMin);
    if (property.kind != PropertyKind::Text && property.kind != PropertyKind::WholeNumber) smallest = Decimal(Int64Min);
    return AddComparisonNode(tree, FromAscii(">="), FromAscii(property.key), std::move(smallest));
}
