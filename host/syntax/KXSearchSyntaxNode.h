// A syntax tree node of the host, readable as IKXSearchSyntaxNode and built
// through IKXSearchSyntaxNodeBuilder: kind, text (null allowed) and children.
// A tree is built by one thread and read by any number of threads afterwards;
// reads take no lock, since a query's tree is read for every file it tests.
#pragma once
#include <windows.h>
#include <vector>
#include <wrl/client.h>
#include "KXSearchSyntax.h"
#include "support/UniqueResource.h"
#include "support/com/ComObject.h"

class CKXSearchSyntaxNode : public CComObjectRootEx<CComMultiThreadModel>,
                            public CComCoClass<CKXSearchSyntaxNode, &CLSID_KXSearchSyntaxNodeBuilder>,
                            public IKXSearchSyntaxNodeBuilder
{
public:
    BEGIN_COM_MAP(CKXSearchSyntaxNode)
        COM_INTERFACE_ENTRY_IID(IID_IKXSearchSyntaxNode, IKXSearchSyntaxNodeBuilder)
        COM_INTERFACE_ENTRY(IKXSearchSyntaxNodeBuilder)
    END_COM_MAP()

    // Releases the subtree without recursing once per level.
    virtual ~CKXSearchSyntaxNode();

    STDMETHOD(GetKind)(long* kind) noexcept override;
    STDMETHOD(GetText)(BSTR* text) noexcept override;
    STDMETHOD(GetChildCount)(long* count) noexcept override;
    STDMETHOD(GetChild)(long index, IKXSearchSyntaxNode** child) noexcept override;
    STDMETHOD(SetKind)(long kind) noexcept override;
    STDMETHOD(SetText)(BSTR text) noexcept override;
    // Appends any node, of this host or not; null is E_INVALIDARG.
    STDMETHOD(AddChild)(IKXSearchSyntaxNode* child) noexcept override;

    using ChildList = std::vector<Microsoft::WRL::ComPtr<IKXSearchSyntaxNode>>;

private:
    long m_kind = 0;
    kx::UniqueBstr m_text;
    ChildList m_children;
};
