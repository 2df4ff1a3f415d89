// Every operator name a comparison node may carry and every word of a logical
// node (KXSearchSyntax.idl), one row each: what the evaluator does with it,
// what it compares, its opposite under a negation, and the words people write
// for it. The evaluator, the host's query language, its --help and the tests
// read these tables; a test checks the IDL's grammar against them.
// Platform-free, so that the native build of the query language reads it too.
#pragma once
#include <cstddef>
#include <iterator>

// The words of a logical node, in the order of kSearchConnectives.
enum class SearchConnectiveId
{
    And,
    Or,
};

// In the order of the rows below.
enum class SearchOperatorId
{
    Contains,
    DoesNotContain,
    DerivedFrom,
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Exists,
    NotEmpty,
    Not,
    MatchFull,
    MatchFullPrefix,
    MatchToken,
    MatchTokenPrefix,
    MatchPhrase,
    MatchPhrasePrefix,
};

enum class SearchOperatorSupport
{
    Answered,       // the evaluator applies it
    NotImplemented, // the evaluator knows the name and fails it with E_NOTIMPL
    Unknown,        // a name of the engine's language the evaluator fails with E_FAIL, as any other name
};

// A literal that names a span [start, end) (a date at the precision written, a duration) against a value that
// may span too, from its first tick (under the property's key) to its last (under its last-tick key).
enum class SpanSide : unsigned char
{
    First, // the value's first tick
    Last,  // the value's last tick
};
enum class SpanBound : unsigned char
{
    Start, // the literal's first tick
    End,   // the tick after the literal's last
};
struct SpanTest
{
    SpanSide side;
    SearchOperatorId op;
    SpanBound bound;
};
// One test, or two joined by join ("and": the value inside the span; "or": outside it); no test where the
// operator does not compare a span.
struct SpanForm
{
    unsigned char count;
    SpanTest tests[2];
    SearchConnectiveId join;
};

struct SearchOperatorDescriptor
{
    SearchOperatorId id;
    const char* name; // as a comparison node spells it, matched exactly (case-sensitive)
    SearchOperatorSupport support;
    bool textOnly; // searches inside texts; the others compare two values of one type
    // The operator that is true exactly where this one is false, for a value the file has; the row's own id
    // where there is none.
    SearchOperatorId opposite;
    // Words people write for it, each followed by a space ("like has "), and the symbols of other
    // languages ("=="); "" for none.
    const char* hintWords;
    // How the host's query language writes it for a span: "=" is the value's span inside the literal's, "<"
    // all of it before, ">" all of it after; "!=" every value that "=" does not find.
    SpanForm span = {};
};

inline constexpr SearchOperatorDescriptor kSearchOperators[] = {
    {SearchOperatorId::Contains, "contains", SearchOperatorSupport::Answered, true, SearchOperatorId::DoesNotContain,
     "like has includes "},
    {SearchOperatorId::DoesNotContain, "doesNotContain", SearchOperatorSupport::Answered, true,
     SearchOperatorId::Contains, ""},
    {SearchOperatorId::DerivedFrom, "derivedfrom", SearchOperatorSupport::NotImplemented, false,
     SearchOperatorId::DerivedFrom, ""},
    {SearchOperatorId::Equal,
     "=",
     SearchOperatorSupport::Answered,
     false,
     SearchOperatorId::NotEqual,
     "is equals eq == ",
     {2,
      {{SpanSide::First, SearchOperatorId::GreaterOrEqual, SpanBound::Start},
       {SpanSide::Last, SearchOperatorId::Less, SpanBound::End}},
      SearchConnectiveId::And}},
    {SearchOperatorId::NotEqual,
     "!=",
     SearchOperatorSupport::Answered,
     false,
     SearchOperatorId::Equal,
     "ne <> =! !== ",
     {2,
      {{SpanSide::First, SearchOperatorId::Less, SpanBound::Start},
       {SpanSide::Last, SearchOperatorId::GreaterOrEqual, SpanBound::End}},
      SearchConnectiveId::Or}},
    {SearchOperatorId::Less,
     "<",
     SearchOperatorSupport::Answered,
     false,
     SearchOperatorId::GreaterOrEqual,
     "lt ",
     {1, {{SpanSide::Last, SearchOperatorId::Less, SpanBound::Start}}, SearchConnectiveId::And}},
    {SearchOperatorId::LessOrEqual,
     "<=",
     SearchOperatorSupport::Answered,
     false,
     SearchOperatorId::Greater,
     "le =< ",
     {1, {{SpanSide::Last, SearchOperatorId::Less, SpanBound::End}}, SearchConnectiveId::And}},
    {SearchOperatorId::Greater,
     ">",
     SearchOperatorSupport::Answered,
     false,
     SearchOperatorId::LessOrEqual,
     "gt ",
     {1, {{SpanSide::First, SearchOperatorId::GreaterOrEqual, SpanBound::End}}, SearchConnectiveId::And}},
    {SearchOperatorId::GreaterOrEqual,
     ">=",
     SearchOperatorSupport::Answered,
     false,
     SearchOperatorId::Less,
     "ge => ",
     {1, {{SpanSide::First, SearchOperatorId::GreaterOrEqual, SpanBound::Start}}, SearchConnectiveId::And}},
    {SearchOperatorId::Exists, "exists", SearchOperatorSupport::Answered, false, SearchOperatorId::Exists, "notEmpty "},
    {SearchOperatorId::NotEmpty, "notEmpty", SearchOperatorSupport::Unknown, false, SearchOperatorId::NotEmpty, ""},
    {SearchOperatorId::Not, "not", SearchOperatorSupport::Unknown, false, SearchOperatorId::Not, ""},
    {SearchOperatorId::MatchFull, "matchFull", SearchOperatorSupport::Unknown, false, SearchOperatorId::MatchFull, ""},
    {SearchOperatorId::MatchFullPrefix, "matchFullPrefix", SearchOperatorSupport::Unknown, false,
     SearchOperatorId::MatchFullPrefix, ""},
    {SearchOperatorId::MatchToken, "matchToken", SearchOperatorSupport::Unknown, false, SearchOperatorId::MatchToken,
     ""},
    {SearchOperatorId::MatchTokenPrefix, "matchTokenPrefix", SearchOperatorSupport::Unknown, false,
     SearchOperatorId::MatchTokenPrefix, ""},
    {SearchOperatorId::MatchPhrase, "matchPhrase", SearchOperatorSupport::Unknown, false, SearchOperatorId::MatchPhrase,
     ""},
    {SearchOperatorId::MatchPhrasePrefix, "matchPhrasePrefix", SearchOperatorSupport::Unknown, false,
     SearchOperatorId::MatchPhrasePrefix, ""},
};

constexpr const SearchOperatorDescriptor& DescribeOperator(SearchOperatorId id) noexcept
{
    return kSearchOperators[static_cast<size_t>(id)];
}

// Whether each row's id is its index, so that the Describe functions may index the rows by id.
template <class Row, size_t Count>
constexpr bool RowsFollowTheEnum(const Row (&rows)[Count]) noexcept
{
    for (size_t index = 0; index < Count; ++index) {
        if (static_cast<size_t>(rows[index].id) != index) return false;
    }
    return true;
}
static_assert(RowsFollowTheEnum(kSearchOperators), "DescribeOperator indexes the rows by id");

// Whether the length units at name are word, exactly or in any ASCII letter case (any code unit type).
template <typename Unit>
constexpr bool IsNamed(const char* word, const Unit* name, size_t length, bool anyAsciiCase) noexcept
{
    size_t index = 0;
    for (; index < length && word[index] != '\0'; ++index) {
        Unit unit = name[index];
        if (anyAsciiCase && unit >= 'A' && unit <= 'Z') unit = static_cast<Unit>(unit - 'A' + 'a');
        if (static_cast<Unit>(word[index]) != unit) return false;
    }
    return index == length && word[index] == '\0';
}

constexpr bool HasOpposite(const SearchOperatorDescriptor& op) noexcept
{
    return op.opposite != op.id;
}

// The row whose name is exactly the length units at name (any code unit type), or null.
template <typename Unit>
const SearchOperatorDescriptor* FindOperatorNamed(const Unit* name, size_t length) noexcept
{
    for (const SearchOperatorDescriptor& op : kSearchOperators) {
        if (IsNamed(op.name, name, length, false)) return &op;
    }
    return nullptr;
}

struct SearchConnectiveDescriptor
{
    SearchConnectiveId id;
    const char* word; // a logical node's text, matched in any ASCII letter case
    const wchar_t* wideWord;
    // What a shell or a programming language writes for it, which the host's query language refuses
    // (found anywhere in a word).
    const char* symbol;
    // What it becomes under a negation: not (a and b) is not a or not b.
    SearchConnectiveId opposite;
};

inline constexpr SearchConnectiveDescriptor kSearchConnectives[] = {
    {SearchConnectiveId::And, "and", L"and", "&&", SearchConnectiveId::Or},
    {SearchConnectiveId::Or, "or", L"or", "|", SearchConnectiveId::And},
};

constexpr const SearchConnectiveDescriptor& DescribeConnective(SearchConnectiveId id) noexcept
{
    return kSearchConnectives[static_cast<size_t>(id)];
}

static_assert(RowsFollowTheEnum(kSearchConnectives), "DescribeConnective indexes the rows by id");

// The row whose word is the length units at name in any ASCII letter case (any code unit type), or null.
template <typename Unit>
const SearchConnectiveDescriptor* FindConnectiveNamed(const Unit* name, size_t length) noexcept
{
    for (const SearchConnectiveDescriptor& connective : kSearchConnectives) {
        if (IsNamed(connective.word, name, length, true)) return &connective;
    }
    return nullptr;
}
