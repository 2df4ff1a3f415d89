// Splits query text into words, quoted texts, comparison symbols and parentheses.
#pragma once
#include <cstddef>
#include <vector>
#include "QueryAst.h"
#include "text/CodeUnit.h"

enum class QueryTokenKind
{
    Word,   // a run of anything but white space, quotes, parentheses and = < > (a "!" inside, not before "=")
    Quoted, // "..." with its quotes removed and its escapes resolved
    Symbol, // = != < <= > >=
    Bang,   // a "!" with no "=" after it: the negation
    OpenParen,
    CloseParen,
    End,
};

struct QueryToken
{
    QueryTokenKind kind = QueryTokenKind::End;
    KXString text;
    size_t position = 0;   // 1-based, in code points
    bool attached = false; // follows the token before it without white space
};

// The tokens of text, ending with one End token; false with error set on an
// unterminated quoted text.
bool TokenizeQuery(const KXString& text, std::vector<QueryToken>* tokens, QueryError* error);
