// One comparison as a person wrote it, checked against its property's kind and
// rewritten into the comparisons the plug-in can answer. Every check throws a
// QueryFailure that names the position and what was expected.
#pragma once
#include <cstddef>
#include "PropertyCatalogue.h"
#include "QueryAst.h"
#include "QueryLexer.h"

// The catalogue row of a property name (an alias or a dotted key, in any letter case); an unknown
// name, or one that no literal compares with, fails with the closest known name.
const PropertyEntry& ResolveProperty(const QueryToken& name);

// Fails unless op is one that property takes.
void CheckComparisonOperator(const PropertyEntry& property, const QueryToken& name, const QueryToken& op);

// Fails where the literal cannot mean what was typed: an empty text to look for, or a size or
// duration whose unit stands apart from its number (following is the token after the literal).
void CheckLiteralShape(const PropertyEntry& property, const QueryToken& op, const QueryToken& literal,
                       const QueryToken& following);

// The comparison of property (written as name) with the literal, which is checked and converted for the
// property's kind (op is one the property takes). A date or a duration names a span at the precision it
// is written in, so it becomes one or two comparisons; a text with * or ? is read as QueryWildcards.h says.
// "1990..1999" (both ends included, either open) on a number, size, duration or date is the range. match
// WholeWord is containsWord on a text.
size_t AddTypedComparison(QueryTree* tree, const PropertyEntry& property, const QueryToken& name, const QueryToken& op,
                          const QueryToken& literal, TextMatch match = TextMatch::AsWritten);

// A bare word or quoted text: "contains" on the file name or on the default fields.
size_t AddSearchTerm(QueryTree* tree, const QueryToken& literal);

// "has genre": a comparison that is true for every value the property may hold. The plug-in answers
// every comparison on a missing value false, so this is also what "exists" means.
size_t AddPresenceComparison(QueryTree* tree, const PropertyEntry& property);
