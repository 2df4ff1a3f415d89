#include "SearchPropertyMapping.h"
#include "SearchOperatorTable.h"
#include <oleauto.h>
#include <wrl/client.h>
#include <vector>
#include "support/ComException.h"
#include "support/HResult.h"
#include "support/UniqueResource.h"

using Microsoft::WRL::ComPtr;

namespace {

// Case-sensitive, as the engine writes its property names.
HRESULT NameEquals(BSTR name, const wchar_t* searchProperty, bool* equal) noexcept
{
    *equal = false;
    kx::UniqueBstr expected(::SysAllocString(searchProperty));
    RETURN_IF_NULL_ALLOC(expected.Get());
    *equal = ::VarBstrCmp(name, expected.Get(), LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
    return S_OK;
}

// A new node with kind and text and no children yet. A node the builder cannot
// make, or one that refuses to be read as a node, fails the copy.
HRESULT CreateBuilderNode(IClassFactory* builderFactory, long kind, BSTR text,
                          ComPtr<IKXSearchSyntaxNodeBuilder>* builder, ComPtr<IKXSearchSyntaxNode>* node) noexcept
{
    RETURN_IF_FAILED(builderFactory->CreateInstance(nullptr, IID_IKXSearchSyntaxNodeBuilder,
                                                    reinterpret_cast<void**>(builder->ReleaseAndGetAddressOf())));
    RETURN_HR_IF_NULL(E_POINTER, builder->Get());
    RETURN_IF_FAILED((*builder)->SetKind(kind));
    RETURN_IF_FAILED((*builder)->SetText(text));
    return builder->As(node);
}

HRESULT MakeNode(IClassFactory* builderFactory, long kind, BSTR text, IKXSearchSyntaxNode* child0,
                 IKXSearchSyntaxNode* child1, ComPtr<IKXSearchSyntaxNode>* node) noexcept
{
    ComPtr<IKXSearchSyntaxNodeBuilder> builder;
    RETURN_IF_FAILED(CreateBuilderNode(builderFactory, kind, text, &builder, node));
    RETURN_IF_FAILED(builder->AddChild(child0));
    return builder->AddChild(child1);
}

HRESULT MakeLeaf(IClassFactory* builderFactory, long kind, const wchar_t* text,
                 ComPtr<IKXSearchSyntaxNode>* node) noexcept
{
    kx::UniqueBstr copy(::SysAllocString(text));
    RETURN_IF_NULL_ALLOC(copy.Get());
    ComPtr<IKXSearchSyntaxNodeBuilder> builder;
    return CreateBuilderNode(builderFactory, kind, copy.Get(), &builder, node);
}

// operatorName(key, literal), the literal being the source tree's own node.
HRESULT MakeComparison(IClassFactory* builderFactory, BSTR operatorName, const wchar_t* key,
                       IKXSearchSyntaxNode* literal, ComPtr<IKXSearchSyntaxNode>* comparison) noexcept
{
    ComPtr<IKXSearchSyntaxNode> property;
    RETURN_IF_FAILED(MakeLeaf(builderFactory, NodeKindPropertyReference, key, &property));
    return MakeNode(builderFactory, NodeKindComparison, operatorName, property.Get(), literal, comparison);
}

HRESULT MakeOr(IClassFactory* builderFactory, IKXSearchSyntaxNode* child0, IKXSearchSyntaxNode* child1,
               ComPtr<IKXSearchSyntaxNode>* node) noexcept
{
    kx::UniqueBstr text(::SysAllocString(DescribeConnective(SearchConnectiveId::Or).wideWord));
    RETURN_IF_NULL_ALLOC(text.Get());
    return MakeNode(builderFactory, NodeKindLogical, text.Get(), child0, child1, node);
}

// or(or(Title, TitleOrFileName), or(or(or(Creator, Album), or(Summary, Keywords)), Comment))
HRESULT MakeDefaultFields(IClassFactory* builderFactory, BSTR operatorName, IKXSearchSyntaxNode* literal,
                          ComPtr<IKXSearchSyntaxNode>* expansion) noexcept
{
    ComPtr<IKXSearchSyntaxNode> field[7];
    for (int i = 0; i < 7; ++i) {
        RETURN_IF_FAILED(MakeComparison(builderFactory, operatorName, kDefaultFieldKeys[i], literal, &field[i]));
    }
    ComPtr<IKXSearchSyntaxNode> titles, creatorAlbum, summaryKeywords, people, rest;
    RETURN_IF_FAILED(MakeOr(builderFactory, field[0].Get(), field[1].Get(), &titles));
    RETURN_IF_FAILED(MakeOr(builderFactory, field[2].Get(), field[3].Get(), &creatorAlbum));
    RETURN_IF_FAILED(MakeOr(builderFactory, field[4].Get(), field[5].Get(), &summaryKeywords));
    RETURN_IF_FAILED(MakeOr(builderFactory, creatorAlbum.Get(), summaryKeywords.Get(), &people));
    RETURN_IF_FAILED(MakeOr(builderFactory, people.Get(), field[6].Get(), &rest));
    return MakeOr(builderFactory, titles.Get(), rest.Get(), expansion);
}

// One node of the walk: the source, its copy, and for a copy that takes
// children (not a replacement) the builder and the next child to visit.
struct CopyFrame
{
    ComPtr<IKXSearchSyntaxNode> source;
    ComPtr<IKXSearchSyntaxNode> copy;
    ComPtr<IKXSearchSyntaxNodeBuilder> builder;
    long childCount = 0;
    long nextChild = 0;
};

HRESULT ReachNode(IClassFactory* builderFactory, IKXSearchSyntaxNode* source, CopyFrame* frame) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, source);
    frame->source = source;
    RETURN_IF_FAILED(source->GetChildCount(&frame->childCount));
    ComPtr<IKXSearchSyntaxNode> replacement;
    RETURN_IF_FAILED(ExpandSearchProperty(builderFactory, source, &replacement));
    if (replacement != nullptr) {
        frame->copy = std::move(replacement);
        return S_OK;
    }
    long kind = 0;
    RETURN_IF_FAILED(source->GetKind(&kind));
    kx::UniqueBstr text;
    RETURN_IF_FAILED(source->GetText(text.Receive()));
    return CreateBuilderNode(builderFactory, kind, text.Get(), &frame->builder, &frame->copy);
}

// Depth first with a stack of frames, so a deep tree costs heap, not stack.
// Throws std::bad_alloc when the stack cannot grow.
HRESULT CopyTree(IClassFactory* builderFactory, IKXSearchSyntaxNode* root, ComPtr<IKXSearchSyntaxNode>* rootCopy)
{
    std::vector<CopyFrame> stack(1);
    RETURN_IF_FAILED(ReachNode(builderFactory, root, &stack.back()));
    for (;;) {
        CopyFrame& top = stack.back();
        if (top.builder != nullptr) {
            if (top.nextChild > 0) RETURN_IF_FAILED(top.source->GetChildCount(&top.childCount));
            if (top.nextChild < top.childCount) {
                ComPtr<IKXSearchSyntaxNode> child;
                RETURN_IF_FAILED(top.source->GetChild(top.nextChild++, &child));
                stack.emplace_back();
                RETURN_IF_FAILED(ReachNode(builderFactory, child.Get(), &stack.back()));
                continue;
            }
        }
        ComPtr<IKXSearchSyntaxNode> finished = std::move(top.copy);
        stack.pop_back();
        if (stack.empty()) {
            *rootCopy = std::move(finished);
            return S_OK;
        }
        RETURN_IF_FAILED(stack.back().builder->AddChild(finished.Get()));
    }
}

} // namespace

HRESULT ExpandSearchProperty(IClassFactory* builderFactory, IKXSearchSyntaxNode* node,
                             IKXSearchSyntaxNode** replacement) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, replacement);
    *replacement = nullptr;
    RETURN_HR_IF(E_POINTER, builderFactory == nullptr || node == nullptr);
    long kind = 0;
    if (FAILED(node->GetKind(&kind)) || kind != NodeKindComparison) return S_OK;

    kx::UniqueBstr operatorName;
    RETURN_IF_FAILED(node->GetText(operatorName.Receive()));
    ComPtr<IKXSearchSyntaxNode> property;
    RETURN_IF_FAILED(node->GetChild(0, &property));
    long propertyKind = 0;
    if (property == nullptr || FAILED(property->GetKind(&propertyKind)) || propertyKind != NodeKindPropertyReference) {
        return S_OK;
    }
    kx::UniqueBstr name;
    if (FAILED(property->GetText(name.Receive()))) return S_OK;
    ComPtr<IKXSearchSyntaxNode> literal;
    RETURN_IF_FAILED(node->GetChild(1, &literal));

    for (const SearchPropertyMapping& mapping : kSearchPropertyMappings) {
        bool equal = false;
        RETURN_IF_FAILED(NameEquals(name.Get(), mapping.searchProperty, &equal));
        if (!equal) continue;
        ComPtr<IKXSearchSyntaxNode> made;
        RETURN_IF_FAILED(
            mapping.metadataKey == nullptr
                ? MakeDefaultFields(builderFactory, operatorName.Get(), literal.Get(), &made)
                : MakeComparison(builderFactory, operatorName.Get(), mapping.metadataKey, literal.Get(), &made));
        *replacement = made.Detach();
        return S_OK;
    }
    return S_OK;
}

HRESULT MapSearchProperties(IKXSearchSyntaxNode* root, IKXSearchSyntaxNode** newRoot) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, newRoot);
    *newRoot = nullptr;
    RETURN_HR_IF_NULL(E_POINTER, root);
    ComPtr<IClassFactory> builderFactory;
    RETURN_IF_FAILED(::CoGetClassObject(CLSID_KXSearchSyntaxNodeBuilder, CLSCTX_ALL, nullptr, IID_IClassFactory,
                                        reinterpret_cast<void**>(builderFactory.GetAddressOf())));
    return kx::GuardedCall([&] {
        ComPtr<IKXSearchSyntaxNode> rootCopy;
        RETURN_IF_FAILED(CopyTree(builderFactory.Get(), root, &rootCopy));
        return rootCopy->QueryInterface(IID_PPV_ARGS(newRoot));
    });
}
