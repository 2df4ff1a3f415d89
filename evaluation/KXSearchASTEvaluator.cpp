#include "KXSearchASTEvaluator.h"
#include <cwchar>
#include <vector>
#include "LiteralConversion.h"
#include "SearchOperatorTable.h"
#include "SearchOperators.h"
#include "ValueReference.h"
#include "support/ComException.h"
#include "support/HResult.h"
#include "support/UniqueResource.h"

using Microsoft::WRL::ComPtr;

namespace {

enum class Connective
{
    Unknown,
    And,
    Or,
};

// A logical node whose first child is under evaluation; its second child is
// evaluated only when the first does not decide the node.
struct PendingLogical
{
    ComPtr<IKXSearchSyntaxNode> second;
    Connective connective;
};

struct NodeOutcome
{
    HRESULT hr;
    VARIANT_BOOL value;
};

bool DecidesNode(Connective connective, const NodeOutcome& first) noexcept
{
    if (FAILED(first.hr)) return true;
    return connective == Connective::And ? first.value == VARIANT_FALSE : first.value != VARIANT_FALSE;
}

// Exactly two children (one that cannot be fetched stays missing), then the text.
HRESULT ReadLogicalNode(IKXSearchSyntaxNode* node, ComPtr<IKXSearchSyntaxNode>* first,
                        ComPtr<IKXSearchSyntaxNode>* second, Connective* connective) noexcept
{
    *connective = Connective::Unknown;
    long count = 0;
    RETURN_IF_FAILED(node->GetChildCount(&count));
    RETURN_HR_IF(E_FAIL, count != 2);
    if (FAILED(node->GetChild(0, first->ReleaseAndGetAddressOf()))) first->Reset();
    if (FAILED(node->GetChild(1, second->ReleaseAndGetAddressOf()))) second->Reset();
    kx::UniqueBstr text;
    RETURN_IF_FAILED(node->GetText(text.Receive()));
    const wchar_t* word = text ? text.Get() : L"";
    const SearchConnectiveDescriptor* found = FindConnectiveNamed(word, std::wcslen(word));
    if (found != nullptr) *connective = found->id == SearchConnectiveId::And ? Connective::And : Connective::Or;
    return S_OK;
}

// One evaluation: the walk keeps its own stack of pending logical nodes, so
// the depth of a tree costs heap, never the thread's stack.
class TreeEvaluation
{
public:
    TreeEvaluation(IKXValueFactory* factory, EntryProperties& properties) noexcept
        : m_factory(factory), m_properties(properties)
    {}

    // Throws std::bad_alloc when the stack cannot grow.
    NodeOutcome Run(IKXSearchSyntaxNode* root)
    {
        ComPtr<IKXSearchSyntaxNode> next(root);
        for (;;) {
            ComPtr<IKXSearchSyntaxNode> first;
            NodeOutcome outcome = Visit(next.Get(), &first);
            if (first != nullptr) {
                next = std::move(first);
                continue;
            }
            if (!Unwind(&outcome, &next)) return outcome;
        }
    }

private:
    // Either gives the node's outcome, or pushes the node as pending and sets
    // first to the child to evaluate next.
    NodeOutcome Visit(IKXSearchSyntaxNode* node, ComPtr<IKXSearchSyntaxNode>* first)
    {
        NodeOutcome outcome{S_OK, VARIANT_FALSE};
        if (node == nullptr) return {E_POINTER, VARIANT_FALSE};
        long kind = 0;
        outcome.hr = node->GetKind(&kind);
        if (FAILED(outcome.hr)) return outcome;
        if (kind == NodeKindComparison) {
            outcome.hr = EvaluateComparison(node, &outcome.value);
            if (FAILED(outcome.hr)) outcome.value = VARIANT_FALSE;
            return outcome;
        }
        if (kind != NodeKindLogical) return {E_FAIL, VARIANT_FALSE};

        ComPtr<IKXSearchSyntaxNode> firstChild;
        PendingLogical pending;
        outcome.hr = ReadLogicalNode(node, &firstChild, &pending.second, &pending.connective);
        if (FAILED(outcome.hr) || pending.connective == Connective::Unknown) return outcome;
        // Evaluating a missing child fails, which decides the node either way.
        if (firstChild == nullptr) return {E_POINTER, VARIANT_FALSE};
        m_pending.push_back(std::move(pending));
        *first = std::move(firstChild);
        return outcome;
    }

    // Hands outcome up through the pending nodes it decides. Returns true with
    // next set when a pending node needs its second child, whose outcome is then
    // the node's own; false when outcome is the root's.
    bool Unwind(NodeOutcome* outcome, ComPtr<IKXSearchSyntaxNode>* next) noexcept
    {
        while (!m_pending.empty()) {
            PendingLogical& top = m_pending.back();
            if (!DecidesNode(top.connective, *outcome)) {
                *next = std::move(top.second);
                m_pending.pop_back();
                if (*next == nullptr) {
                    *outcome = {E_POINTER, VARIANT_FALSE};
                    continue;
                }
                return true;
            }
            if (FAILED(outcome->hr)) outcome->value = VARIANT_FALSE;
            m_pending.pop_back();
        }
        return false;
    }

    HRESULT EvaluateComparison(IKXSearchSyntaxNode* node, VARIANT_BOOL* result) noexcept
    {
        ComPtr<IKXSearchSyntaxNode> property;
        ComPtr<IKXSearchSyntaxNode> literal;
        RETURN_IF_FAILED(node->GetChild(0, &property));
        RETURN_IF_FAILED(node->GetChild(1, &literal));
        RETURN_HR_IF(E_POINTER, property == nullptr || literal == nullptr);
        long propertyKind = 0;
        long literalKind = 0;
        RETURN_IF_FAILED(property->GetKind(&propertyKind));
        RETURN_IF_FAILED(literal->GetKind(&literalKind));
        if (propertyKind != NodeKindPropertyReference || literalKind != NodeKindLiteral) return S_OK;

        KXValueReference value;
        {
            kx::UniqueBstr name;
            RETURN_IF_FAILED(property->GetText(name.Receive()));
            RETURN_IF_FAILED(m_properties.ResolvePropertyValue(name.Get(), value.Receive()));
        }
        KXValueReference converted;
        if (value) {
            long typeCode = -1;
            RETURN_IF_FAILED(value.GetTypeCode(&typeCode));
            kx::UniqueBstr literalText;
            RETURN_IF_FAILED(literal->GetText(literalText.Receive()));
            RETURN_IF_FAILED(ConvertBstrLiteral(literalText.Get(), typeCode, m_factory, converted.Receive()));
        }
        kx::UniqueBstr operatorName;
        RETURN_IF_FAILED(node->GetText(operatorName.Receive()));
        // No value, or a literal without a conversion: no operator is consulted.
        if (!value || !converted) return S_OK;
        const SearchOperator apply = FindSearchOperator(operatorName.Get());
        RETURN_HR_IF_NULL(E_FAIL, apply);
        return apply(value, converted, result);
    }

    IKXValueFactory* m_factory;
    EntryProperties& m_properties;
    std::vector<PendingLogical> m_pending;
};

} // namespace

CKXSearchASTEvaluator::CKXSearchASTEvaluator() noexcept
{
    ComPtr<IKXValueFactoryProvider> provider;
    if (FAILED(::CoCreateInstance(CLSID_KXValueFactoryProvider, nullptr, CLSCTX_ALL, IID_IKXValueFactoryProvider,
                                  reinterpret_cast<void**>(provider.GetAddressOf())))) {
        return;
    }
    if (provider == nullptr || FAILED(provider->GetValueFactory(&m_valueFactory))) m_valueFactory.Reset();
}

CKXSearchASTEvaluator::~CKXSearchASTEvaluator() = default;

HRESULT CKXSearchASTEvaluator::Evaluate(IKXSearchSyntaxNode* node, EntryProperties* properties,
                                        VARIANT_BOOL* result) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, result);
    *result = VARIANT_FALSE;
    RETURN_HR_IF(E_POINTER, node == nullptr || properties == nullptr);
    return kx::GuardedCall([&] {
        TreeEvaluation evaluation(m_valueFactory.Get(), *properties);
        const NodeOutcome outcome = evaluation.Run(node);
        if (SUCCEEDED(outcome.hr)) *result = outcome.value;
        return outcome.hr;
    });
}
