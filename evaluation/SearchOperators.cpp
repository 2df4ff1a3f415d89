#include "SearchOperators.h"
#include <cwchar>
#include "SearchOperatorTable.h"
#include "TextFolding.h"
#include "ValueComparison.h"
#include "support/ComException.h"
#include "support/HResult.h"

// A new operator must be handled by every switch over the operators before it builds.
#pragma GCC diagnostic error "-Wswitch"

namespace {

// The evaluator's function of each row; a name it does not answer has none.
SearchOperator OperatorFunction(SearchOperatorId id) noexcept
{
    switch (id) {
    case SearchOperatorId::Contains: return ContainsOperator;
    case SearchOperatorId::DoesNotContain: return DoesNotContainOperator;
    case SearchOperatorId::DerivedFrom: return DerivedFromOperator;
    case SearchOperatorId::Equal: return EqualOperator;
    case SearchOperatorId::NotEqual: return NotEqualOperator;
    case SearchOperatorId::Less: return LessOperator;
    case SearchOperatorId::LessOrEqual: return LessOrEqualOperator;
    case SearchOperatorId::Greater: return GreaterOperator;
    case SearchOperatorId::GreaterOrEqual: return GreaterOrEqualOperator;
    case SearchOperatorId::Exists: return ExistsOperator;
    case SearchOperatorId::NotEmpty:
    case SearchOperatorId::Not:
    case SearchOperatorId::MatchFull:
    case SearchOperatorId::MatchFullPrefix:
    case SearchOperatorId::MatchToken:
    case SearchOperatorId::MatchTokenPrefix:
    case SearchOperatorId::MatchPhrase:
    case SearchOperatorId::MatchPhrasePrefix: return nullptr;
    }
    return nullptr;
}

VARIANT_BOOL ToVariantBool(bool value) noexcept
{
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// One CompareValues; true when its outcome is one of wanted, kNotComparable when incomparable.
template <CompareOutcome... Wanted>
HRESULT CompareFor(const KXValueReference& p, const KXValueReference& l, VARIANT_BOOL* result) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, result);
    *result = VARIANT_FALSE;
    return kx::GuardedCall([&] {
        const CompareOutcome outcome = CompareValues(p, l);
        if (outcome == Incomparable) return kNotComparable;
        *result = ToVariantBool(((outcome == Wanted) || ...));
        return S_OK;
    });
}

// outcome, or else equality by a second comparison.
template <CompareOutcome Wanted>
HRESULT CompareForOrEqual(const KXValueReference& p, const KXValueReference& l, VARIANT_BOOL* result) noexcept
{
    RETURN_IF_FAILED(CompareFor<Wanted>(p, l, result));
    if (*result != VARIANT_FALSE) return S_OK;
    return EqualOperator(p, l, result);
}

} // namespace

SearchOperator FindSearchOperator(const wchar_t* name) noexcept
{
    if (name == nullptr) return nullptr;
    const SearchOperatorDescriptor* op = FindOperatorNamed(name, ::wcslen(name));
    return op == nullptr ? nullptr : OperatorFunction(op->id);
}

HRESULT ContainsOperator(const KXValueReference& p, const KXValueReference& l, VARIANT_BOOL* result) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, result);
    *result = VARIANT_FALSE;
    return kx::GuardedCall([&] {
        const kx::UniqueBstr property = p.ReadStringBstr();
        const kx::UniqueBstr literal = l.ReadStringBstr();
        if (!literal || literal.Get()[0] == L'\0') return kNotComparable;
        const CFoldedText foldedProperty(property.Get());
        const CFoldedText foldedLiteral(literal.Get());
        *result = ToVariantBool(::wcsstr(foldedProperty.Text(), foldedLiteral.Text()) != nullptr);
        return S_OK;
    });
}

HRESULT DoesNotContainOperator(const KXValueReference& p, const KXValueReference& l, VARIANT_BOOL* result) noexcept
{
    RETURN_IF_FAILED(ContainsOperator(p, l, result));
    *result = ToVariantBool(*result == VARIANT_FALSE);
    return S_OK;
}

HRESULT DerivedFromOperator(const KXValueReference&, const KXValueReference&, VARIANT_BOOL* result) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, result);
    *result = VARIANT_FALSE;
    return E_NOTIMPL;
}

HRESULT EqualOperator(const KXValueReference& p, const KXValueReference& l, VARIANT_BOOL* result) noexcept
{
    return CompareFor<Equal>(p, l, result);
}

HRESULT NotEqualOperator(const KXValueReference& p, const KXValueReference& l, VARIANT_BOOL* result) noexcept
{
    return CompareFor<Less, Greater>(p, l, result);
}

HRESULT LessOperator(const KXValueReference& p, const KXValueReference& l, VARIANT_BOOL* result) noexcept
{
    return CompareFor<Less>(p, l, result);
}

HRESULT LessOrEqualOperator(const KXValueReference& p, const KXValueReference& l, VARIANT_BOOL* result) noexcept
{
    return CompareForOrEqual<Less>(p, l, result);
}

HRESULT GreaterOperator(const KXValueReference& p, const KXValueReference& l, VARIANT_BOOL* result) noexcept
{
    return CompareFor<Greater>(p, l, result);
}

HRESULT GreaterOrEqualOperator(const KXValueReference& p, const KXValueReference& l, VARIANT_BOOL* result) noexcept
{
    return CompareForOrEqual<Greater>(p, l, result);
}

HRESULT ExistsOperator(const KXValueReference&, const KXValueReference& l, VARIANT_BOOL* result) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, result);
    *result = ToVariantBool(l.ReadBoolean());
    return S_OK;
}
