// Every operator name a comparison node may carry, one row each: what the
// evaluator does with it, what it compares, its opposite, and the words people
// write for it. The evaluator, the host's query language and the tests read
// this one table. Platform-free, so that the native build of the query
// language reads it too.
#pragma once
#include <cstddef>
#include <iterator>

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
};

inline constexpr SearchOperatorDescriptor kSearchOperators[] = {
    {SearchOperatorId::Contains, "contains", SearchOperatorSupport::Answered, true, SearchOperatorId::DoesNotContain,
     "like has includes "},
    {SearchOperatorId::DoesNotContain, "doesNotContain", SearchOperatorSupport::Answered, true,
     SearchOperatorId::Contains, ""},
    {SearchOperatorId::DerivedFrom, "derivedfrom", SearchOperatorSupport::NotImplemented, false,
     SearchOperatorId::DerivedFrom, ""},
    {SearchOperatorId::Equal, "=", SearchOperatorSupport::Answered, false, SearchOperatorId::NotEqual,
     "is equals eq == "},
    {SearchOperatorId::NotEqual, "!=", SearchOperatorSupport::Answered, false, SearchOperatorId::Equal,
     "ne <> =! !== "},
    {SearchOperatorId::Less, "<", SearchOperatorSupport::Answered, false, SearchOperatorId::GreaterOrEqual, "lt "},
    {SearchOperatorId::LessOrEqual, "<=", SearchOperatorSupport::Answered, false, SearchOperatorId::Greater, "le =< "},
    {SearchOperatorId::Greater, ">", SearchOperatorSupport::Answered, false, SearchOperatorId::LessOrEqual, "gt "},
    {SearchOperatorId::GreaterOrEqual, ">=", SearchOperatorSupport::Answered, false, SearchOperatorId::Less, "ge => "},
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

constexpr bool RowsFollowTheEnum() noexcept
{
    for (size_t index = 0; index < std::size(kSearchOperators); ++index) {
        if (static_cast<size_t>(kSearchOperators[index].id) != index) return false;
    }
    return true;
}
static_assert(RowsFollowTheEnum(), "DescribeOperator indexes the rows by id");

constexpr bool HasOpposite(const SearchOperatorDescriptor& op) noexcept
{
    return op.opposite != op.id;
}

// The row whose name is exactly the length units at name (any code unit type), or null.
template <typename Unit>
const SearchOperatorDescriptor* FindOperatorNamed(const Unit* name, size_t length) noexcept
{
    for (const SearchOperatorDescriptor& op : kSearchOperators) {
        size_t index = 0;
        while (index < length && op.name[index] != '\0' && static_cast<Unit>(op.name[index]) == name[index]) ++index;
        if (index == length && op.name[index] == '\0') return &op;
    }
    return nullptr;
}
