// The comparison and match operators of a query. Each takes the file's value
// of the property (p) and the literal converted to its type (l), both present.
#pragma once
#include <windows.h>
#include "ValueReference.h"

using SearchOperator = HRESULT (*)(const CKXValueReference& p, const CKXValueReference& l,
                                   VARIANT_BOOL* result) noexcept;

// The operator of that exact name (case-sensitive), or null for a name this
// system does not implement. A null name is no operator.
SearchOperator FindSearchOperator(const wchar_t* name) noexcept;

HRESULT ContainsOperator(const CKXValueReference& p, const CKXValueReference& l, VARIANT_BOOL* result) noexcept;
HRESULT DoesNotContainOperator(const CKXValueReference& p, const CKXValueReference& l, VARIANT_BOOL* result) noexcept;
HRESULT DerivedFromOperator(const CKXValueReference& p, const CKXValueReference& l, VARIANT_BOOL* result) noexcept;
HRESULT EqualOperator(const CKXValueReference& p, const CKXValueReference& l, VARIANT_BOOL* result) noexcept;
HRESULT NotEqualOperator(const CKXValueReference& p, const CKXValueReference& l, VARIANT_BOOL* result) noexcept;
HRESULT LessOperator(const CKXValueReference& p, const CKXValueReference& l, VARIANT_BOOL* result) noexcept;
HRESULT LessOrEqualOperator(const CKXValueReference& p, const CKXValueReference& l, VARIANT_BOOL* result) noexcept;
HRESULT GreaterOperator(const CKXValueReference& p, const CKXValueReference& l, VARIANT_BOOL* result) noexcept;
HRESULT GreaterOrEqualOperator(const CKXValueReference& p, const CKXValueReference& l,
                               VARIANT_BOOL* result) noexcept;
HRESULT ExistsOperator(const CKXValueReference& p, const CKXValueReference& l, VARIANT_BOOL* result) noexcept;
