#include "QueryTree.h"
#include <vector>
#include <wrl/client.h>
#include "UnicodeForms.h"
#include "query/QueryParser.h"
#include "query/QueryTestOrder.h"
#include "support/ComException.h"
#include "support/HResult.h"
#include "support/UniqueResource.h"

using Microsoft::WRL::ComPtr;

namespace {

class SyntaxTreeBuilder
{
public:
    HRESULT Init() noexcept
    {
        return ::CoGetClassObject(CLSID_KXSearchSyntaxNodeBuilder, CLSCTX_ALL, nullptr, IID_PPV_ARGS(&m_classObject));
    }

    HRESULT MakeNode(long kind, const KXString& text, ComPtr<IKXSearchSyntaxNodeBuilder>* node) noexcept
    {
        RETURN_IF_FAILED(m_classObject->CreateInstance(nullptr, IID_PPV_ARGS(node->ReleaseAndGetAddressOf())));
        kx::UniqueBstr copy(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
        RETURN_IF_NULL_ALLOC(copy.Get());
        RETURN_IF_FAILED((*node)->SetKind(kind));
        return (*node)->SetText(copy.Get());
    }

    HRESULT MakeLeafChild(IKXSearchSyntaxNodeBuilder* parent, long kind, const KXString& text) noexcept
    {
        ComPtr<IKXSearchSyntaxNodeBuilder> leaf;
        RETURN_IF_FAILED(MakeNode(kind, text, &leaf));
        return parent->AddChild(leaf.Get());
    }

private:
    ComPtr<IClassFactory> m_classObject;
};

// Children precede their parents in the plain tree, so one pass in array order
// builds every node after its children, whatever the depth.
HRESULT BuildTree(const QueryTree& tree, IKXSearchSyntaxNode** root)
{
    SyntaxTreeBuilder builder;
    RETURN_IF_FAILED(builder.Init());
    std::vector<ComPtr<IKXSearchSyntaxNodeBuilder>> built(tree.nodes.size());
    for (size_t index = 0; index < tree.nodes.size(); ++index) {
        const QueryNode& node = tree.nodes[index];
        ComPtr<IKXSearchSyntaxNodeBuilder>& made = built[index];
        if (node.kind == QueryNodeKind::Logical) {
            RETURN_IF_FAILED(builder.MakeNode(NodeKindLogical, node.text, &made));
            RETURN_IF_FAILED(made->AddChild(built[node.left].Get()));
            RETURN_IF_FAILED(made->AddChild(built[node.right].Get()));
            // The parent holds its children now; dropping ours keeps the final release to one chain.
            built[node.left].Reset();
            built[node.right].Reset();
            continue;
        }
        RETURN_IF_FAILED(builder.MakeNode(NodeKindComparison, node.text, &made));
        RETURN_IF_FAILED(builder.MakeLeafChild(made.Get(), NodeKindPropertyReference, node.property));
        RETURN_IF_FAILED(builder.MakeLeafChild(made.Get(), NodeKindLiteral, node.literal));
    }
    return built[tree.root].CopyTo(root);
}

// The parsed query, and the tree the plug-in is sent for it.
HRESULT ParseAndWiden(const wchar_t* query, QueryTree* parsed, PluginQuery* widened, std::wstring* error,
                      std::vector<std::wstring>* warnings)
{
    if (error != nullptr) error->clear();
    RETURN_HR_IF_NULL(E_INVALIDARG, query);
    QueryError parseError;
    if (!ParseQuery(query, parsed, &parseError)) {
        if (error != nullptr) *error = FormatQueryError(parseError);
        return E_INVALIDARG;
    }
    if (warnings != nullptr) {
        for (const QueryError& warning : parsed->warnings) warnings->push_back(FormatQueryError(warning));
    }
    *widened = WidenForPlugin(*parsed, WindowsTextForms());
    TestContentLast(&widened->tree);
    return S_OK;
}

HRESULT HolderOfTree(IKXSearchSyntaxNode* root, IKXSearchConfigHolder** holder)
{
    ComPtr<IKXSearchConfigHolder> made;
    RETURN_IF_FAILED(::CoCreateInstance(CLSID_KXSearchConfigHolder, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&made)));
    kx::UniqueBstr id(::SysAllocString(kSyntaxTreeId));
    RETURN_IF_NULL_ALLOC(id.Get());
    RETURN_IF_FAILED(made->SetObjectById(id.Get(), root));
    *holder = made.Detach();
    return S_OK;
}

} // namespace

HRESULT BuildSyntaxTreeFromQuery(const wchar_t* query, IKXSearchSyntaxNode** root, std::wstring* error,
                                 std::vector<std::wstring>* warnings) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, root);
    *root = nullptr;
    return kx::GuardedCall([&]() -> HRESULT {
        QueryTree parsed;
        PluginQuery widened;
        RETURN_IF_FAILED(ParseAndWiden(query, &parsed, &widened, error, warnings));
        return BuildTree(widened.tree, root);
    });
}

HRESULT CreateQueryConfigHolder(const wchar_t* query, IKXSearchConfigHolder** holder, std::wstring* error,
                                std::vector<std::wstring>* warnings) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, holder);
    *holder = nullptr;
    ComPtr<IKXSearchSyntaxNode> root;
    RETURN_IF_FAILED(BuildSyntaxTreeFromQuery(query, &root, error, warnings));
    return HolderOfTree(root.Get(), holder);
}

HRESULT PrepareSearchQuery(const wchar_t* query, SearchQuery* prepared, std::wstring* error,
                           std::vector<std::wstring>* warnings) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, prepared);
    return kx::GuardedCall([&]() -> HRESULT {
        PluginQuery widened;
        RETURN_IF_FAILED(ParseAndWiden(query, &prepared->query, &widened, error, warnings));
        ComPtr<IKXSearchSyntaxNode> root;
        RETURN_IF_FAILED(BuildTree(widened.tree, &root));
        prepared->exact = widened.exact;
        return HolderOfTree(root.Get(), prepared->holder.ReleaseAndGetAddressOf());
    });
}
