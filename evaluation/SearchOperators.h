// The comparison and match operators of a query. Each takes the file's value
// of the property (p) and the literal converted to its type (l), both present.
#pragma once
#include <windows.h>
#include "ValueReference.h"

// An operator's answer for values it cannot compare (a number with a text,
// an empty text to look for): it decides the tree as a failure does (no
// match), but it is no fault, so it is returned without the failure hook.
inline constexpr HRESULT kNotComparable = E_FAIL;

using SearchOperator = HRESULT (*)(const KXValueReference& p, const KXValueReference& l, VARIANT_BOOL* result) noexcept;

// The operator of that exact name (case-sensitive), or null for a name this
// system does not implement. A null name is no operator.
SearchOperator FindSearchOperator(const wchar_t* name) noexcept;

HRESULT ContainsOperator(const KXValueReference& p, const KXValueReference& l, VARIANT_BOOL* result) noexcept;
HRESULT DoesNotContainOperator(const KXValueReference& p, const KXValueReference& l, VARIANT_BOOL* result) noexcept;
HRESULT DerivedFromOperator(const KXValueReference& p, const KXValueReference& l, VARIANT_BOOL* result) noexcept;
HRESULT EqualOperator(const KXValueReference& p, const KXValueReference& l, VARIANT_BOOL* result) noexcept;
HRESULT NotEqualOperator(const KXValueReference& p, const KXValueReference& l, VARIANT_BOOL* result) noexcept;
HRESULT LessOperator(const KXValueReference& p, const KXValueReference& l, VARIANT_BOOL* result) noexcept;
HRESULT LessOrEqualOperator(const KXValueReference& p, const KXValueReference& l, VARIANT_BOOL* result) noexcept;
HRESULT GreaterOperator(const KXValueReference& p, const KXValueReference& l, VARIANT_BOOL* result) noexcept;
HRESULT GreaterOrEqualOperator(const KXValueReference& p, const KXValueReference& l, VARIANT_BOOL* result) noexcept;
HRESULT ExistsOperator(const KXValueReference& p, const KXValueReference& l, VARIANT_BOOL* result) noexcept;
