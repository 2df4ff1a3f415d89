// The exact answer of a query for one candidate, from the candidate's values:
// what kxsearch checks each result of a wider tree against (QueryWidening.h).
// Here "not" is the whole opposite (a file without the property is found by
// "not genre = rock"), "=" is true when one of a tag's several values equals
// the literal ("!=" when none does), texts match in either Unicode form and in
// any letter case, "containsWord" finds whole words and "name = *.flac" ends.
#pragma once
#include <cstdint>
#include <vector>
#include "QueryAst.h"
#include "KXPropertyKeys.h"
#include "QueryWidening.h"
#include "text/CodeUnit.h"

// What a candidate holds, as the property names of a query name it.
class QueryCandidate
{
public:
    // The texts of key: none when the candidate lacks it, one for a tag (several values joined with
    // kValueSeparator, KXPropertyKeys.h), one per field for the default fields. An empty text counts as missing.
    virtual void Texts(const KXString& key, std::vector<KXString>* texts) = 0;
    // The number under key; false when the candidate lacks it.
    virtual bool Number(const KXString& key, int64_t* number) = 0;

protected:
    ~QueryCandidate() = default;
};

class QueryMatcher
{
public:
    // query as ParseQuery makes it; forms.composed (when given) brings texts to one Unicode form.
    QueryMatcher(const QueryTree& query, const TextForms& forms);

    // Throws std::bad_alloc when memory runs out.
    bool Matches(QueryCandidate& candidate) const;

private:
    bool MatchesComparison(const QueryNode& node, const KXString& literal, QueryCandidate& candidate) const;
    KXString Prepared(const KXString& text) const;

    const QueryTree& m_query;
    TextForms m_forms;
    // Per node: the literal folded and composed, or read as a number.
    std::vector<KXString> m_literals;
    std::vector<int64_t> m_numbers;
};
