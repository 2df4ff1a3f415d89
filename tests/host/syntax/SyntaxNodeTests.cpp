#include <gtest/gtest.h>
#include <wrl/client.h>
#include <string>
#include "KXSearchSyntax.h"
#include "support/UniqueResource.h"
#include "support/com/AtlModule.h"

using Microsoft::WRL::ComPtr;

namespace {

class SyntaxNodeBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, ::CoGetClassObject(CLSID_KXSearchSyntaxNodeBuilder, CLSCTX_ALL, nullptr,
                                           IID_PPV_ARGS(&m_classObject)));
    }

    ComPtr<IKXSearchSyntaxNodeBuilder> Node(long kind, const wchar_t* text)
    {
        ComPtr<IKXSearchSyntaxNodeBuilder> node;
        EXPECT_EQ(S_OK, m_classObject->CreateInstance(nullptr, IID_PPV_ARGS(&node)));
        if (!node) return node;
        kx::UniqueBstr copy(text != nullptr ? ::SysAllocString(text) : nullptr);
        EXPECT_EQ(S_OK, node->SetKind(kind));
        EXPECT_EQ(S_OK, node->SetText(copy.Get()));
        return node;
    }

    static std::wstring Text(IKXSearchSyntaxNode* node)
    {
        kx::UniqueBstr text;
        EXPECT_EQ(S_OK, node->GetText(text.Receive()));
        return text ? std::wstring(text.Get(), ::SysStringLen(text.Get())) : L"<null>";
    }

    ComPtr<IClassFactory> m_classObject;
};

TEST_F(SyntaxNodeBuilderTest, BuiltNodeReadsBackKindTextAndChildrenInOrder)
{
    const ComPtr<IKXSearchSyntaxNodeBuilder> comparison = Node(1, L"contains");
    const ComPtr<IKXSearchSyntaxNodeBuilder> property = Node(5, L"KXSEARCH.Property.Title");
    // A node that already belongs to another tree may be appended as it is.
    const ComPtr<IKXSearchSyntaxNodeBuilder> otherTree = Node(2, L"or");
    const ComPtr<IKXSearchSyntaxNodeBuilder> literal = Node(4, L"night");
    ASSERT_EQ(S_OK, otherTree->AddChild(literal.Get()));
    ASSERT_EQ(S_OK, comparison->AddChild(property.Get()));
    ASSERT_EQ(S_OK, comparison->AddChild(literal.Get()));
    EXPECT_EQ(E_INVALIDARG, comparison->AddChild(nullptr));

    ComPtr<IKXSearchSyntaxNode> node;
    ASSERT_EQ(S_OK, comparison.As(&node));
    ComPtr<IUnknown> viaNode;
    ComPtr<IUnknown> viaBuilder;
    ASSERT_EQ(S_OK, node.As(&viaNode));
    ASSERT_EQ(S_OK, comparison.As(&viaBuilder));
    EXPECT_EQ(viaNode.Get(), viaBuilder.Get());

    long kind = 0;
    long count = 0;
    ASSERT_EQ(S_OK, node->GetKind(&kind));
    ASSERT_EQ(S_OK, node->GetChildCount(&count));
    EXPECT_EQ(1, kind);
    EXPECT_EQ(2, count);
    EXPECT_EQ(L"contains", Text(node.Get()));

    ComPtr<IKXSearchSyntaxNode> child;
    ASSERT_EQ(S_OK, node->GetChild(0, &child));
    EXPECT_EQ(L"KXSEARCH.Property.Title", Text(child.Get()));
    ASSERT_EQ(S_OK, node->GetChild(1, &child));
    EXPECT_EQ(L"night", Text(child.Get()));
    for (long bad : {-1L, 2L}) {
        IKXSearchSyntaxNode* none = reinterpret_cast<IKXSearchSyntaxNode*>(1);
        EXPECT_EQ(E_INVALIDARG, node->GetChild(bad, &none));
        EXPECT_EQ(nullptr, none);
    }
    EXPECT_EQ(E_POINTER, node->GetChild(0, nullptr));
}

TEST_F(SyntaxNodeBuilderTest, TextIsAFreshCopyAndANullTextStaysNull)
{
    const ComPtr<IKXSearchSyntaxNodeBuilder> node = Node(4, L"Bach");
    kx::UniqueBstr first;
    kx::UniqueBstr second;
    ASSERT_EQ(S_OK, node->GetText(first.Receive()));
    ASSERT_EQ(S_OK, node->GetText(second.Receive()));
    EXPECT_STREQ(L"Bach", first.Get());
    EXPECT_NE(first.Get(), second.Get());

    kx::UniqueBstr source(::SysAllocString(L"Händel"));
    ASSERT_EQ(S_OK, node->SetText(source.Get()));
    source.Get()[0] = L'X';
    EXPECT_EQ(L"Händel", Text(node.Get()));

    ASSERT_EQ(S_OK, node->SetText(nullptr));
    kx::UniqueBstr none(::SysAllocString(L"not cleared"));
    ASSERT_EQ(S_OK, node->GetText(none.Receive()));
    EXPECT_EQ(nullptr, none.Get());
}

TEST_F(SyntaxNodeBuilderTest, ReleasingAMillionLevelChainDoesNotRecurse)
{
    const LONG locksBefore = g_binaryModule->GetLockCount();
    {
        const ComPtr<IKXSearchSyntaxNodeBuilder> leaf = Node(1, L"exists");
        ComPtr<IKXSearchSyntaxNodeBuilder> chain = Node(1, L"contains");
        for (int level = 0; level < 1000000; ++level) {
            ComPtr<IKXSearchSyntaxNodeBuilder> parent = Node(2, L"and");
            ASSERT_EQ(S_OK, parent->AddChild(chain.Get()));
            ASSERT_EQ(S_OK, parent->AddChild(leaf.Get()));
            chain = std::move(parent);
        }
    }
    // Every node held a module lock: all of them are gone again.
    EXPECT_EQ(locksBefore, g_binaryModule->GetLockCount());
}

} // namespace
