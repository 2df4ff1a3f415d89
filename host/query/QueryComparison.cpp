#include "QueryComparison.h"
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include "AsciiText.h"
#include "QueryFailure.h"
#include "host/time/LocalTime.h"
#include "QueryLiterals.h"
#include "QueryNegation.h"
#include "QueryOperators.h"
#include "QueryWildcards.h"
#include "TagFields.h"

// A new operator must be handled by every switch over the operators before it builds.
#pragma GCC diagnostic error "-Wswitch"

namespace {

// A whole number property is a 32-bit Long; durations, sizes and dates are Int64 values.
constexpr int64_t LongMax = std::numeric_limits<int32_t>::max();
constexpr int64_t LongMin = std::numeric_limits<int32_t>::min();
constexpr int64_t Int64Min = std::numeric_limits<int64_t>::min();

// What a comparison on a date-time property should name instead.
const char DateAlias[] = "date";

// Above every code unit a file name holds: "text*" is every name from "text" up to "text" and this.
constexpr KXCHAR AfterEveryUnit = 0xFFFF;

KXString Decimal(int64_t value)
{
    return FromAscii(std::to_string(value).c_str());
}

KXString OperatorName(SearchOperatorId id)
{
    return FromAscii(DescribeOperator(id).name);
}

const char* PropertyFirstName(const PropertyEntry& property)
{
    return property.aliases[0] != nullptr ? property.aliases[0] : property.key;
}

KXString ConnectiveWord(SearchConnectiveId id)
{
    return FromAscii(DescribeConnective(id).word);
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

// A date or a duration literal names a span [first, end), and so may the value: a tag that says only 1999
// holds the whole year, from its first tick (under key) to its last (under lastKey; the same key for a
// moment or a duration). The operator's row says how it compares spans (SpanForm), so 1999 is "= 1999" and
// "< 2000", not "= 1999-01-01". A quantity (a duration) orders by the literal's own value instead, a span of
// one unit: "> 3m" is longer than 180 s, and only "=" and "!=" keep the span at the precision written
// ("= 3:30" is every length shown as 3:30).
size_t AddSpanComparison(QueryTree* tree, const KXString& key, const KXString& lastKey, SearchOperatorId id,
                         int64_t first, int64_t end, const QueryToken& op, bool quantity)
{
    if (quantity && id != SearchOperatorId::Equal && id != SearchOperatorId::NotEqual) end = first + 1;
    const SpanForm& form = DescribeOperator(id).span;
    // The operator checks let no other operator reach a span.
    if (form.count == 0) {
        FailAt(op.position, FromAscii("the operator ") + Quoted(op.text) + FromAscii(" does not compare a span"));
    }
    const auto add = [&](const SpanTest& test) {
        return AddComparisonNode(tree, OperatorName(test.op), test.side == SpanSide::First ? key : lastKey,
                                 Decimal(test.bound == SpanBound::Start ? first : end));
    };
    const size_t node = add(form.tests[0]);
    if (form.count == 1) return node;
    return AddLogicalNode(tree, ConnectiveWord(form.join), node, add(form.tests[1]));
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
    case PropertyKind::Size:
        if (!ReadSize(literal.text, &value)) FailLiteral(name, literal, "a size (500, 10MB, 500k, 1.5GiB)");
        return Decimal(value);
    case PropertyKind::Decimal:
        if (!ReadSignedDecimal(literal.text)) FailLiteral(name, literal, "a decimal number (48.85, -2.29)");
        return literal.text;
    default: return literal.text;
    }
}

void Warn(QueryTree* tree, const QueryToken& literal, const KXString& message)
{
    tree->warnings.push_back(QueryError{literal.position, message});
}

// The longest run of text without * and ?: what contains could look for instead.
KXString LongestPlainRun(const KXString& text)
{
    KXString longest;
    KXString run;
    for (const KXCHAR unit : text + KXString(1, KXCHAR('*'))) {
        if (unit != '*' && unit != '?') {
            run.push_back(unit);
            continue;
        }
        if (run.size() > longest.size()) longest = run;
        run.clear();
    }
    return longest;
}

// What the person is told about a star or question mark that stays in the literal (with the contains that
// property, as written, would take instead; a search term has no property), or about an extension that
// contains (or, negated, doesNotContain) finds anywhere.
void WarnAboutWildcards(QueryTree* tree, const QueryToken& literal, const WildcardPattern& pattern, bool rewritten,
                        const KXString& property, bool negated)
{
    // contains drops the stars at the ends of a text of any form, and looks for what is left as written.
    const bool othersLeft = pattern.form == WildcardForm::Other && pattern.text != LongestPlainRun(pattern.text);
    if ((!rewritten && pattern.form != WildcardForm::None) || (rewritten && othersLeft)) {
        const KXString& sought = rewritten ? pattern.text : literal.text;
        const KXString instead = pattern.form == WildcardForm::Other ? LongestPlainRun(sought) : pattern.text;
        KXString example = property.empty() ? Quoted(instead) : property + FromAscii(" contains ") + Quoted(instead);
        if (instead.empty()) example = property.empty() ? FromAscii("*") : FromAscii("has ") + property;
        Warn(tree, literal,
             Quoted(sought) +
                 FromAscii(" is looked for as written: * and ? are no wildcards "
                           "(contains finds a text anywhere, as in ") +
                 example + FromAscii(")"));
        return;
    }
    if (pattern.form == WildcardForm::Extension || pattern.form == WildcardForm::Suffix) {
        const char* reading = negated ? " is read as doesNotContain " : " is read as contains ";
        const char* also = negated ? ", which also leaves out a value that holds it before the end: for the end "
                                     "only, write "
                                   : ", which also finds it before the end: for the end only, write ";
        Warn(tree, literal,
             Quoted(literal.text) + FromAscii(reading) + Quoted(pattern.text) + FromAscii(also) +
                 FromAscii(negated ? "not " : "") + FromAscii("name = \"") + literal.text + FromAscii("\""));
    }
}

// 'two words' as SQL writes it would be two terms, each with a stray quote.
void WarnAboutSingleQuote(QueryTree* tree, const QueryToken& literal)
{
    if (literal.kind != QueryTokenKind::Word || literal.text.empty() || literal.text[0] != '\'') return;
    Warn(tree, literal,
         Quoted(literal.text) + FromAscii(" starts with a single quote, which quotes nothing: "
                                          "write a text of several words in double quotes"));
}

// "key contains text", written with the stars that contains makes no difference to.
size_t AddContains(QueryTree* tree, const KXString& key, const WildcardPattern& pattern, const KXString& literal,
                   QueryTermOrigin origin)
{
    size_t node = 0;
    switch (pattern.form) {
    case WildcardForm::None:
        node = AddComparisonNode(tree, OperatorName(SearchOperatorId::Contains), key, literal);
        break;
    case WildcardForm::Everything:
        node = AddComparisonNode(tree, OperatorName(SearchOperatorId::GreaterOrEqual), key, KXString());
        origin = QueryTermOrigin::Presence;
        break;
    case WildcardForm::Inside:
    case WildcardForm::Prefix:
    case WildcardForm::Extension:
    case WildcardForm::Suffix:
    case WildcardForm::Other:
        node = AddComparisonNode(tree, OperatorName(SearchOperatorId::Contains), key, pattern.text);
        break;
    }
    tree->nodes[node].origin = origin;
    return node;
}

// "name = pattern": "text*" is the names from "text" up to the last that starts with it (the plug-in compares
// folded names), the other forms are what contains finds.
size_t AddNameEquals(QueryTree* tree, const KXString& key, const WildcardPattern& pattern)
{
    if (pattern.form != WildcardForm::Prefix)
        return AddContains(tree, key, pattern, KXString(), QueryTermOrigin::Comparison);
    const size_t from = AddComparisonNode(tree, OperatorName(SearchOperatorId::GreaterOrEqual), key, pattern.text);
    const size_t below =
        AddComparisonNode(tree, OperatorName(SearchOperatorId::Less), key, pattern.text + KXString(1, AfterEveryUnit));
    return AddLogicalNode(tree, ConnectiveWord(SearchConnectiveId::And), from, below);
}

// "name = *.flac" and "name = *live": the names that end with the text.
size_t AddEndsWith(QueryTree* tree, const KXString& key, const WildcardPattern& pattern, bool negated)
{
    const size_t node = AddComparisonNode(tree, OperatorName(SearchOperatorId::Equal), key, pattern.text);
    tree->nodes[node].match = TextMatch::EndsWith;
    return negated ? AddNotNode(tree, node) : node;
}

// "ext = .flac" is "ext = flac".
KXString WithoutLeadingDot(const KXString& text)
{
    return !text.empty() && text[0] == '.' ? text.substr(1) : text;
}

size_t AddTextComparison(QueryTree* tree, const PropertyEntry& property, const QueryToken& name, const QueryToken& op,
                         const QueryToken& literal, TextMatch match)
{
    const KXString key = FromAscii(property.key);
    if (match == TextMatch::WholeWord) {
        // Whole words drop no star: "live*" is looked for as written, which the person is told.
        WarnAboutWildcards(tree, literal, ReadWildcards(literal.text), false, name.text, false);
        WarnAboutSingleQuote(tree, literal);
        const size_t node = AddComparisonNode(tree, OperatorName(SearchOperatorId::Contains), key, literal.text);
        tree->nodes[node].match = match;
        return node;
    }
    if (key == FromAscii(kExtensionKey)) {
        const KXString extension = WithoutLeadingDot(literal.text);
        if (extension.empty())
            FailAt(literal.position, FromAscii("expected an extension, as in ext = flac, found \".\""));
        // No extension holds a dot, so "ext = tar.gz" would find nothing without a word.
        if (extension.find('.') != KXString::npos) {
            FailAt(literal.position, FromAscii("an extension is what follows the name's last dot (") +
                                         extension.substr(extension.rfind('.') + 1) +
                                         FromAscii(" here): for the names that end with .") + extension +
                                         FromAscii(", write name = \"*.") + extension + FromAscii("\""));
        }
        return AddComparisonNode(tree, op.text, key, extension);
    }
    const SearchOperatorDescriptor& descriptor = *FindOperator(op.text);
    const bool negated =
        descriptor.id == SearchOperatorId::DoesNotContain || descriptor.id == SearchOperatorId::NotEqual;
    if (negated && key == FromAscii(kDefaultFieldsKey)) {
        FailAt(op.position, Quoted(op.text) + FromAscii(" on the default fields would be true as soon as one tag "
                                                        "lacks the text: name the property, as in "
                                                        "\"title doesNotContain live\" or \"genre != rock\""));
    }
    const WildcardPattern pattern = ReadWildcards(literal.text);
    const bool contains =
        descriptor.id == SearchOperatorId::Contains || descriptor.id == SearchOperatorId::DoesNotContain;
    const bool nameEquals = key == FromAscii(kFileNameKey) &&
                            (descriptor.id == SearchOperatorId::Equal || descriptor.id == SearchOperatorId::NotEqual);
    const bool rewritten = contains || (nameEquals && pattern.form != WildcardForm::Other);
    const bool endsWith =
        nameEquals && (pattern.form == WildcardForm::Extension || pattern.form == WildcardForm::Suffix);
    if (endsWith) return AddEndsWith(tree, key, pattern, negated);
    WarnAboutWildcards(tree, literal, pattern, rewritten, name.text, negated);
    WarnAboutSingleQuote(tree, literal);
    if (!rewritten || pattern.form == WildcardForm::None) return AddComparisonNode(tree, op.text, key, literal.text);
    // "title doesNotContain *" would need the opposite of "has title", which no comparison finds.
    if (negated && pattern.form == WildcardForm::Everything) {
        FailAt(op.position, Quoted(name.text + FromAscii(" ") + op.text + FromAscii(" ") + literal.text) +
                                FromAscii(" would find no file, since a value holds every text: for the files "
                                          "without a value, write \"not has ") +
                                name.text + FromAscii("\""));
    }
    const size_t positive = contains ? AddContains(tree, key, pattern, literal.text, QueryTermOrigin::Comparison)
                                     : AddNameEquals(tree, key, pattern);
    if (negated) NegateQuery(tree, positive, op.position);
    return positive;
}

} // namespace

// "tag.mood": the tag field MOOD, which no row names.
const PropertyEntry* FindTagField(const QueryToken& name)
{
    const PropertyEntry* field = FindTagFieldProperty(name.text);
    if (field != nullptr || !IsTagFieldName(name.text)) return field;
    FailAt(name.position,
           Quoted(name.text) +
               FromAscii(" names no tag field: after tag. a field's name takes letters, digits, _ and - (tag.mood, "
                         "tag.musicbrainz_trackid), and a process keeps at most ") +
               FromAscii(std::to_string(kMostTagFields).c_str()) + FromAscii(" names"));
}

const PropertyEntry& ResolveProperty(const QueryToken& name)
{
    const PropertyEntry* entry = FindProperty(name.text);
    if (entry == nullptr) entry = FindTagField(name);
    if (entry == nullptr) {
        FailAt(name.position, FromAscii("unknown property ") + Quoted(name.text) + FromAscii(": did you mean \"") +
                                  SuggestedPropertyName(name.text) +
                                  FromAscii("\"? (expected a property alias or key of kxsearch --list-properties)"));
    }
    if (entry->kind == PropertyKind::DateTime) {
        const KXString instead = FromAscii(DateAlias);
        FailAt(name.position, FromAscii(entry->key) +
                                  FromAscii(" holds a date-time, which no literal compares with: expected ") + instead +
                                  FromAscii(" (") + FromAscii(FindProperty(instead)->key) + FromAscii(") instead"));
    }
    return *entry;
}

void CheckComparisonOperator(const PropertyEntry& property, const QueryToken& name, const QueryToken& op)
{
    const KXString expected =
        FromAscii(" (") + name.text + FromAscii(" takes ") + ExpectedOperators(property.kind) + FromAscii(")");
    switch (CheckOperator(op.text, property.kind)) {
    case OperatorCheck::Valid: return;
    case OperatorCheck::NotForKind:
        FailAt(op.position, FromAscii("the operator ") + Quoted(op.text) + FromAscii(" compares texts, and ") +
                                name.text + FromAscii(" holds a ") + FromAscii(PropertyKindName(property.kind)) +
                                expected);
    case OperatorCheck::NotImplemented:
        if (FindOperator(op.text)->id == SearchOperatorId::Not) {
            FailAt(op.position, FromAscii("\"not\" stands before what it negates, as in \"not ") + name.text +
                                    FromAscii(" contains x\"; or use doesNotContain or !=") + expected);
        }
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
        FailAt(literal.position,
               FromAscii("expected a text to look for after ") + Quoted(op.text) + FromAscii(", found the empty text"));
    }
    // The data services store no empty text, so "= \"\"" would find nothing and "!= \"\"" every value.
    const bool equality = op.text == FromAscii("=") || op.text == FromAscii("!=");
    if (literal.text.empty() && property.kind == PropertyKind::Text && equality) {
        FailAt(literal.position, FromAscii("expected a text to compare with, found the empty text: an empty tag "
                                           "counts as missing (ask \"not has ") +
                                     FromAscii(PropertyFirstName(property)) + FromAscii("\" or \"has ") +
                                     FromAscii(PropertyFirstName(property)) + FromAscii("\")"));
    }
    if (following.kind != QueryTokenKind::Word || following.attached) return;
    // "10 MB" would compare 10 bytes and search for the word "MB".
    const KXString joined = literal.text + following.text;
    int64_t ignored = 0;
    MillisecondSpan ignoredSpan;
    const bool unitApart = (property.kind == PropertyKind::Size && ReadSize(joined, &ignored)) ||
                           (property.kind == PropertyKind::Duration && ReadDuration(joined, &ignoredSpan));
    // "2 weeks" would fail as the date "2"; an age ("2weeks") reads only when it is written as one word.
    TickPeriod ignoredPeriod;
    const bool ageApart = property.kind == PropertyKind::Date && !ReadDatePeriod(literal.text, &ignoredPeriod) &&
                          ReadRelativeDate(joined, 0, &ignoredPeriod) == RelativeDate::Moment;
    if (unitApart || ageApart) {
        FailAt(following.position, FromAscii("expected the unit right after the number, as in ") + Quoted(joined) +
                                       FromAscii(", found ") + Quoted(following.text) + FromAscii(" apart"));
    }
    // "modified > 2weeks ago" would also look for the word "ago" and find nothing without a word.
    const bool age = ReadRelativeDate(literal.text, 0, &ignoredPeriod) == RelativeDate::Moment;
    if (property.kind == PropertyKind::Date && age && EqualsAsciiIgnoringCase(following.text, "ago")) {
        FailAt(following.position, FromAscii("an age already counts back from now: write ") + Quoted(literal.text) +
                                       FromAscii(" without \"ago\" (") + FromAscii(PropertyFirstName(property)) +
                                       FromAscii(" > ") + literal.text + FromAscii(" is since then)"));
    }
}

namespace {

// A date literal: a calendar date, or one relative to now. A moment ("2weeks") is refused where only
// "=" or "!=" would compare with it, which would find next to nothing.
TickPeriod ReadDateLiteral(const QueryToken& name, const QueryToken& op, const QueryToken& literal)
{
    TickPeriod period;
    const RelativeDate relative = ReadRelativeDate(literal.text, CurrentUtcTicks(), &period);
    if (relative == RelativeDate::Moment && (op.text == FromAscii("=") || op.text == FromAscii("!="))) {
        FailAt(literal.position, Quoted(literal.text) + FromAscii(" names one moment, which ") + Quoted(op.text) +
                                     FromAscii(" would almost never find: write ") + name.text + FromAscii(" > ") +
                                     literal.text + FromAscii(" (since then) or ") + name.text + FromAscii(" < ") +
                                     literal.text + FromAscii(" (before it), or ") + name.text + FromAscii(" = today"));
    }
    if (relative != RelativeDate::None) return period;
    if (!ReadDatePeriod(literal.text, &period)) {
        FailLiteral(name, literal,
                    "a date (1975, 1975-11, 1975-11-21, 1975-11-21T10:20 or 1975-11-21T10:20:30; today, "
                    "yesterday, or an age such as 2weeks, 3days, 12h)");
    }
    return period;
}

// The number a bound's comparison holds: decimal digits, with a sign and a point for a decimal property.
long double BoundValue(const QueryNode& bound)
{
    std::string ascii(bound.literal.begin(), bound.literal.end());
    return std::strtold(ascii.c_str(), nullptr);
}

// Whether "from" (a >=) and "to" (a <= or <) leave nothing between them, as "1999..1990" does.
bool BoundsHoldNothing(const QueryNode& from, const QueryNode& to)
{
    if (from.kind != QueryNodeKind::Comparison || to.kind != QueryNodeKind::Comparison) return false;
    const long double low = BoundValue(from);
    const long double high = BoundValue(to);
    return to.text == FromAscii("<") ? low >= high : low > high;
}

// "1990..1999", "3m..", "..5m": both ends included, either left open; only numbers, sizes, durations and
// dates (a title may hold "..").
size_t AddRange(QueryTree* tree, const PropertyEntry& property, const QueryToken& name, const QueryToken& op,
                const QueryToken& literal, size_t dots)
{
    if (op.text != FromAscii("=")) {
        FailAt(literal.position, FromAscii("a range such as ") + Quoted(literal.text) + FromAscii(" is written ") +
                                     name.text + FromAscii(":") + literal.text + FromAscii(" or ") + name.text +
                                     FromAscii(" = ") + literal.text + FromAscii(", not after ") + Quoted(op.text));
    }
    const QueryToken low{literal.kind, literal.text.substr(0, dots), literal.position, literal.attached};
    const QueryToken high{literal.kind, literal.text.substr(dots + 2), literal.position + dots + 2, true};
    if (low.text.empty() && high.text.empty()) {
        FailAt(literal.position, FromAscii("expected a range with at least one end, as in 1990..1999, 1990.. or "
                                           "..1999, found \"..\""));
    }
    if (high.text.find(FromAscii("..")) != KXString::npos) {
        FailAt(literal.position,
               FromAscii("expected one \"..\" in a range, as in 1990..1999, found ") + Quoted(literal.text));
    }
    const auto bound = [&](const char* symbol, const QueryToken& end) {
        const QueryToken boundOp{QueryTokenKind::Symbol, FromAscii(symbol), op.position, op.attached};
        return AddTypedComparison(tree, property, name, boundOp, end);
    };
    if (high.text.empty()) return bound(">=", low);
    if (low.text.empty()) return bound("<=", high);
    const size_t from = bound(">=", low);
    const size_t to = bound("<=", high);
    // Reversed ends would find nothing without a word.
    if (BoundsHoldNothing(tree->nodes[from], tree->nodes[to])) {
        FailAt(literal.position, FromAscii("the range ") + Quoted(literal.text) +
                                     FromAscii(" holds nothing: its lower end comes first, as in ") + name.text +
                                     FromAscii(":") + high.text + FromAscii("..") + low.text);
    }
    return AddLogicalNode(tree, ConnectiveWord(SearchConnectiveId::And), from, to);
}

} // namespace

size_t AddTypedComparison(QueryTree* tree, const PropertyEntry& property, const QueryToken& name, const QueryToken& op,
                          const QueryToken& literal, TextMatch match)
{
    const KXString key = FromAscii(property.key);
    if (property.kind == PropertyKind::Text) return AddTextComparison(tree, property, name, op, literal, match);
    const size_t dots = literal.text.find(FromAscii(".."));
    if (dots != KXString::npos) return AddRange(tree, property, name, op, literal, dots);
    const SearchOperatorId id = FindOperator(op.text)->id;
    const size_t firstNew = tree->nodes.size();
    size_t node = 0;
    switch (property.kind) {
    case PropertyKind::Duration: {
        MillisecondSpan span;
        if (!ReadDuration(literal.text, &span)) {
            FailLiteral(name, literal, "a duration (90 or 90s, 1.5s, 500ms, 1m30s, 2:00, 1:02:03, 1h)");
        }
        node = AddSpanComparison(tree, key, key, id, span.first, span.end, op, true);
        break;
    }
    case PropertyKind::Date: {
        const TickPeriod period = ReadDateLiteral(name, op, literal);
        const KXString lastKey = property.lastTickKey == nullptr ? key : FromAscii(property.lastTickKey);
        node = AddSpanComparison(tree, key, lastKey, id, period.first, period.end, op, false);
        break;
    }
    case PropertyKind::WholeNumber:
    case PropertyKind::Decimal:
    case PropertyKind::Size:
    case PropertyKind::DateTime:
    case PropertyKind::Text:
        node = AddComparisonNode(tree, op.text, key, ConvertedLiteral(property, name, literal));
        break;
    }
    for (size_t index = firstNew; index < tree->nodes.size(); ++index) tree->nodes[index].numeric = true;
    return node;
}

size_t AddSearchTerm(QueryTree* tree, const QueryToken& literal)
{
    const WildcardPattern pattern = ReadWildcards(literal.text);
    WarnAboutWildcards(tree, literal, pattern, true, KXString(), false);
    WarnAboutSingleQuote(tree, literal);
    // The name first: the plug-in answers it from the path, so a match there reads no tags.
    const size_t name = AddContains(tree, FromAscii(kFileNameKey), pattern, literal.text, QueryTermOrigin::BareWord);
    if (pattern.form == WildcardForm::Everything) return name;
    const size_t tags =
        AddContains(tree, FromAscii(kDefaultFieldsKey), pattern, literal.text, QueryTermOrigin::BareWord);
    return AddLogicalNode(tree, ConnectiveWord(SearchConnectiveId::Or), name, tags);
}

size_t AddPresenceComparison(QueryTree* tree, const PropertyEntry& property)
{
    // Every text is at least the empty text; every number at least the smallest its type holds.
    KXString smallest;
    if (property.kind == PropertyKind::WholeNumber) smallest = Decimal(LongMin);
    if (property.kind != PropertyKind::Text && property.kind != PropertyKind::WholeNumber) smallest = Decimal(Int64Min);
    const size_t node = AddComparisonNode(tree, FromAscii(">="), FromAscii(property.key), std::move(smallest));
    tree->nodes[node].origin = QueryTermOrigin::Presence;
    tree->nodes[node].numeric = property.kind != PropertyKind::Text;
    return node;
}
