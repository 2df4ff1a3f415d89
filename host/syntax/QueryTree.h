// Query text to a syntax tree of the host's nodes, for engines and tests that
// start from a written query.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include <wrl/client.h>
#include "KXSearchSyntax.h"
#include "query/QueryAst.h"

// The tree the plug-in is sent for query (wider than the query where the plug-in's comparisons cannot say
// it, see host/query/QueryWidening.h), built through the node builder's class object. A query that
// does not parse gives E_INVALIDARG with the position and what was expected in
// *error (error may be null); an empty error otherwise. What the query means that
// was likely not meant ("position 9: ...") goes to *warnings, when given.
HRESULT BuildSyntaxTreeFromQuery(const wchar_t* query, IKXSearchSyntaxNode** root, std::wstring* error,
                                 std::vector<std::wstring>* warnings = nullptr) noexcept;

// A new configuration holder that carries the tree of query under "idSyntaxTree".
HRESULT CreateQueryConfigHolder(const wchar_t* query, IKXSearchConfigHolder** holder, std::wstring* error,
                                std::vector<std::wstring>* warnings = nullptr) noexcept;

// What kxsearch runs: the holder of the plug-in's tree, and the query itself, which each result is
// checked against (host/query/QueryMatch.h) unless exact says the plug-in's tree answers it.
struct SearchQuery
{
    Microsoft::WRL::ComPtr<IKXSearchConfigHolder> holder;
    QueryTree query;
    bool exact = true;
};

HRESULT PrepareSearchQuery(const wchar_t* query, SearchQuery* prepared, std::wstring* error,
                           std::vector<std::wstring>* warnings = nullptr) noexcept;
