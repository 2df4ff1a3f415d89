// Which of the plug-in's operators (interfaces/SearchOperatorTable.h) a
// comparison may name, and which of them each kind of property takes.
#pragma once
#include "PropertyCatalogue.h"
#include "SearchOperatorTable.h"
#include "text/CodeUnit.h"

// kxsearch's own operator: contains, where the text stands as a whole word (no letter or digit on either
// side). The plug-in has no such operator; kxsearch checks its candidates.
inline constexpr const char kContainsWord[] = "containsWord";

enum class OperatorCheck
{
    Valid,          // exactly one of the names the property's kind takes
    NotForKind,     // a valid name that this kind of property does not take ("contains" on a number)
    NotImplemented, // a name of the host's language that the plug-in fails ("derivedfrom", "matchPhrase")
    Unknown,        // anything else, "Contains" included: operator names are case-sensitive
};

// The row of exactly that name (case-sensitive), or null.
const SearchOperatorDescriptor* FindOperator(const KXString& name) noexcept;

OperatorCheck CheckOperator(const KXString& name, PropertyKind kind) noexcept;

// True when word names an operator the plug-in implements, in any ASCII letter case: after a word that is
// no property, such a word still makes a comparison (so that "foo contains x" is an unknown property, not
// three search terms).
bool IsOperatorName(const KXString& word) noexcept;

// Whether op searches inside texts (contains, doesNotContain).
bool IsTextSearchOperator(const KXString& op) noexcept;

// The operator a person most likely meant by name ("Contains" -> "contains", "like" -> "contains",
// "is" -> "="), among those kind takes; null when none is close.
const char* SuggestOperator(const KXString& name, PropertyKind kind);

// "contains, doesNotContain, =, !=, <, <=, >, >= or exists": what kind takes, for messages.
KXString ExpectedOperators(PropertyKind kind);
