#include <gtest/gtest.h>
#include <wrl/client.h>
#include <string>
#include <vector>
#include "KXSearchSyntax.h"
#include "support/UniqueResource.h"
#include "syntax/QueryTree.h"

using Microsoft::WRL::ComPtr;

namespace {

// (kind:text child...) of a COM tree, read through IKXSearchSyntaxNode only.
std::wstring Describe(IKXSearchSyntaxNode* node)
{
    long kind = 0;
    long count = 0;
    kx::UniqueBstr text;
    EXPECT_EQ(S_OK, node->GetKind(&kind));
    EXPECT_EQ(S_OK, node->GetText(text.Receive()));
    EXPECT_EQ(S_OK, node->GetChildCount(&count));
    std::wstring result = L"(" + std::to_wstring(kind) + L":" + (text ? text.Get() : L"<null>");
    for (long index = 0; index < count; ++index) {
        ComPtr<IKXSearchSyntaxNode> child;
        EXPECT_EQ(S_OK, node->GetChild(index, &child));
        if (child) result += L" " + Describe(child.Get());
    }
    return result + L")";
}

TEST(QueryTree, QueryTextBecomesTheHostsSyntaxTree)
{
    const struct
    {
        const wchar_t* query;
        const wchar_t* tree;
    } rows[] = {
        {L"title contains \"night\"", L"(1:contains (5:KXSEARCH.Property.Title) (4:night))"},
        {L"Bach", L"(2:or (1:contains (5:KXSEARCH.Property.FileName) (4:Bach)) (1:contains (5:KXSEARCH.DefaultFields) "
                  L"(4:Bach)))"},
        {L"artist contains bach AND (album < \"\" Or year >= 1999)",
         L"(2:AND (1:contains (5:KXSEARCH.Property.Creator) (4:bach)) "
         L"(2:Or (1:< (5:KXDS.MetaData.Album) (4:)) (1:>= (5:KXDS.MetaData.Year) (4:1999))))"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.query);
        ComPtr<IKXSearchSyntaxNode> root;
        std::wstring error = L"stale";
        ASSERT_EQ(S_OK, BuildSyntaxTreeFromQuery(row.query, &root, &error));
        EXPECT_EQ(L"", error);
        EXPECT_EQ(row.tree, Describe(root.Get()));
    }
}

TEST(QueryTree, WarningsComeWithTheTree)
{
    ComPtr<IKXSearchSyntaxNode> root;
    std::vector<std::wstring> warnings;
    ASSERT_EQ(S_OK, BuildSyntaxTreeFromQuery(L"title = a*b", &root, nullptr, &warnings));
    // One of several titles may be the text: the plug-in looks for it anywhere, and kxsearch checks.
    EXPECT_EQ(L"(1:contains (5:KXSEARCH.Property.Title) (4:a*b))", Describe(root.Get()));
    EXPECT_EQ((std::vector<std::wstring>{L"position 9: \"a*b\" is looked for as written: * and ? are no wildcards "
                                         L"(contains finds a text anywhere, as in title contains \"a\")"}),
              warnings);
}

TEST(QueryTree, MalformedQueryFailsWithItsError)
{
    IKXSearchSyntaxNode* root = reinterpret_cast<IKXSearchSyntaxNode*>(1);
    std::wstring error;
    EXPECT_EQ(E_INVALIDARG, BuildSyntaxTreeFromQuery(L"title contains", &root, &error));
    EXPECT_EQ(nullptr, root);
    EXPECT_EQ(L"position 15: expected a literal (a quoted text, a word or a number) after the operator "
              L"\"contains\", found the end of the query",
              error);

    IKXSearchConfigHolder* holder = reinterpret_cast<IKXSearchConfigHolder*>(1);
    EXPECT_EQ(E_INVALIDARG, CreateQueryConfigHolder(L"(a", &holder, nullptr));
    EXPECT_EQ(nullptr, holder);
}

TEST(QueryTree, ConfigHolderCarriesTheTreeUnderItsId)
{
    ComPtr<IKXSearchConfigHolder> holder;
    ASSERT_EQ(S_OK, CreateQueryConfigHolder(L"name contains mp3", &holder, nullptr));
    kx::UniqueBstr id(::SysAllocString(L"idSyntaxTree"));
    ComPtr<IUnknown> object;
    ASSERT_EQ(S_OK, holder->GetObjectById(id.Get(), &object));
    ComPtr<IKXSearchSyntaxNode> root;
    ASSERT_EQ(S_OK, object.As(&root));
    EXPECT_EQ(L"(1:contains (5:KXSEARCH.Property.FileName) (4:mp3))", Describe(root.Get()));
}

TEST(QueryTree, LongFlatChainBuildsAndReleases)
{
    std::wstring query = L"t";
    for (int i = 1; i < 100000; ++i) query += L" and t";
    ComPtr<IKXSearchSyntaxNode> root;
    ASSERT_EQ(S_OK, BuildSyntaxTreeFromQuery(query.c_str(), &root, nullptr));
    long count = 0;
    ASSERT_EQ(S_OK, root->GetChildCount(&count));
    EXPECT_EQ(2, count);
}

} // namespace
