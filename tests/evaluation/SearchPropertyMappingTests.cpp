#include <gtest/gtest.h>
#include "EvaluationFixtures.h"
#include "evaluation/KXSearchASTEvaluator.h"
#include "evaluation/SearchPropertyMapping.h"
#include "support/com/ComObject.h"

namespace {

constexpr HRESULT kHostFailure = static_cast<HRESULT>(0x8004A002L);
constexpr HRESULT kBuilderFailure = static_cast<HRESULT>(0x8004A003L);

// A builder class object that can make no node.
class CExhaustedBuilderFactory : public CComObjectRootEx<CComMultiThreadModel>, public IClassFactory
{
public:
    BEGIN_COM_MAP(CExhaustedBuilderFactory)
        COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()
    virtual ~CExhaustedBuilderFactory() = default;

    STDMETHOD(CreateInstance)(IUnknown*, REFIID, void** ppv) noexcept override
    {
        *ppv = nullptr;
        return kBuilderFailure;
    }
    STDMETHOD(LockServer)(BOOL) noexcept override { return S_OK; }
};

Node ChildOf(IKXSearchSyntaxNode* node, long index)
{
    Node child;
    EXPECT_EQ(S_OK, node->GetChild(index, &child));
    return child;
}

// kind:text(children...), the whole tree.
std::wstring Describe(IKXSearchSyntaxNode* node)
{
    long kind = 0;
    long count = 0;
    EXPECT_EQ(S_OK, node->GetKind(&kind));
    EXPECT_EQ(S_OK, node->GetChildCount(&count));
    std::wstring text = std::to_wstring(kind) + L":" + TextOf(node);
    if (count == 0) return text;
    text += L"(";
    for (long i = 0; i < count; ++i) text += (i > 0 ? L"," : L"") + Describe(ChildOf(node, i).Get());
    return text + L")";
}

bool SameObject(IUnknown* a, IUnknown* b)
{
    ComPtr<IUnknown> identityA;
    ComPtr<IUnknown> identityB;
    a->QueryInterface(IID_PPV_ARGS(&identityA));
    b->QueryInterface(IID_PPV_ARGS(&identityB));
    return identityA.Get() == identityB.Get();
}

class SearchPropertyMapping : public ::testing::Test
{
protected:
    Node Map(IKXSearchSyntaxNode* tree)
    {
        Node copy;
        EXPECT_EQ(S_OK, MapSearchProperties(tree, &copy));
        return copy;
    }

    // The seven default fields, each given a value of its own.
    HRESULT MatchDefaultFields(const wchar_t* op, const wchar_t* literal, VARIANT_BOOL* result)
    {
        const Node tree = Map(m_tree.Compare(L"KXSEARCH.DefaultFields", op, literal).Get());
        return m_evaluator.Evaluate(tree.Get(), &m_file, result);
    }

    TreeBuilder m_tree;
    PropertyTable m_file;
    CKXSearchASTEvaluator m_evaluator;
};

TEST_F(SearchPropertyMapping, ATreeOfMetadataKeysIsCopiedNodeForNode)
{
    const Node tree =
        m_tree.Logical(L"or", {m_tree.Logical(L"AND", {m_tree.Compare(L"KXDS.MetaData.Title", L"contains", L"Blue"),
                                                       m_tree.Compare(L"kxsearch.property.title", L"=", L"x")}),
                               m_tree.Make(ComparisonKind, L">",
                                           {m_tree.Make(LiteralKind, L"KXSEARCH.Property.Title"),
                                            m_tree.Make(PropertyKind, L"KXSEARCH.Property.Title")}),
                               m_tree.Make(7, nullptr)});
    const Node copy = Map(tree.Get());
    ASSERT_NE(nullptr, copy);
    EXPECT_FALSE(SameObject(copy.Get(), tree.Get()));
    EXPECT_EQ(Describe(tree.Get()), Describe(copy.Get()));
}

TEST_F(SearchPropertyMapping, SearchPropertiesBecomeMetadataKeys)
{
    const struct
    {
        const wchar_t* property;
        const wchar_t* copied;
    } rows[] = {
        {L"KXSEARCH.Property.Title", L"1:=(5:KXDS.MetaData.Title,4:Blue)"},
        {L"KXSEARCH.Property.Creator", L"1:=(5:KXDS.MetaData.Creator,4:Blue)"},
        {L"KXSEARCH.Property.FileName", L"1:=(5:KXSEARCH.Property.FileName,4:Blue)"},
        {L"KXSEARCH.FullText", L"1:=(5:KXSEARCH.FullText,4:Blue)"},
        {L"kxsearch.property.title", L"1:=(5:kxsearch.property.title,4:Blue)"},
    };
    for (const auto& row : rows) {
        const Node tree = m_tree.Logical(
            L"and", {m_tree.Compare(row.property, L"=", L"Blue"), m_tree.Compare(L"KXDS.MetaData.Album", L"<", L"z")});
        EXPECT_EQ(std::wstring(L"2:and(") + row.copied + L",1:<(5:KXDS.MetaData.Album,4:z))",
                  Describe(Map(tree.Get()).Get()));
    }
}

TEST_F(SearchPropertyMapping, DefaultFieldsBecomeAnOrOverSevenKeysSharingTheLiteral)
{
    const Node source = m_tree.Compare(L"KXSEARCH.DefaultFields", L"contains", L"Blue");
    const Node copy = Map(source.Get());
    auto field = [](const wchar_t* key) { return std::wstring(L"1:contains(5:KXDS.MetaData.") + key + L",4:Blue)"; };
    EXPECT_EQ(L"2:or(2:or(" + field(L"Title") + L"," + field(L"TitleOrFileName") + L"),2:or(2:or(2:or(" +
                  field(L"Creator") + L"," + field(L"Album") + L"),2:or(" + field(L"Summary") + L"," +
                  field(L"Keywords") + L"))," + field(L"Comment") + L"))",
              Describe(copy.Get()));

    const Node literal = ChildOf(source.Get(), 1);
    const Node titles = ChildOf(copy.Get(), 0);
    const Node rest = ChildOf(copy.Get(), 1);
    const Node people = ChildOf(rest.Get(), 0);
    const Node comparisons[] = {
        ChildOf(titles.Get(), 0),
        ChildOf(titles.Get(), 1),
        ChildOf(ChildOf(people.Get(), 0).Get(), 0),
        ChildOf(ChildOf(people.Get(), 0).Get(), 1),
        ChildOf(ChildOf(people.Get(), 1).Get(), 0),
        ChildOf(ChildOf(people.Get(), 1).Get(), 1),
        ChildOf(rest.Get(), 1),
    };
    for (const Node& comparison : comparisons) {
        EXPECT_TRUE(SameObject(literal.Get(), ChildOf(comparison.Get(), 1).Get()));
    }
}

TEST_F(SearchPropertyMapping, DefaultFieldsMatchWhenAnyPresentFieldDoes)
{
    VARIANT_BOOL result;
    m_file.Set(L"KXDS.MetaData.Title", StringValue(L"Kind of Blue"));
    m_file.Set(L"KXDS.MetaData.Album", StringValue(L"Jazz Classics"));
    EXPECT_EQ(S_OK, MatchDefaultFields(L"contains", L"CLASSIC", &result));
    EXPECT_EQ(VARIANT_TRUE, result);
    EXPECT_EQ(1, m_file.CallsFor(L"KXDS.MetaData.Album"));
    EXPECT_EQ(0, m_file.CallsFor(L"KXDS.MetaData.Summary"));

    m_file.calls = 0;
    EXPECT_EQ(S_OK, MatchDefaultFields(L"contains", L"blue", &result));
    EXPECT_EQ(VARIANT_TRUE, result);
    EXPECT_EQ(1, m_file.calls);

    // The album lacks the text; fields the file does not have do not count.
    EXPECT_EQ(S_OK, MatchDefaultFields(L"doesNotContain", L"blue", &result));
    EXPECT_EQ(VARIANT_TRUE, result);
    PropertyTable titleOnly;
    titleOnly.Set(L"KXDS.MetaData.Title", StringValue(L"Kind of Blue"));
    const Node tree = Map(m_tree.Compare(L"KXSEARCH.DefaultFields", L"doesNotContain", L"blue").Get());
    EXPECT_EQ(S_OK, m_evaluator.Evaluate(tree.Get(), &titleOnly, &result));
    EXPECT_EQ(VARIANT_FALSE, result);
}

TEST_F(SearchPropertyMapping, DefaultFieldsConvertTheLiteralForEachFieldsOwnType)
{
    m_file.Set(L"KXDS.MetaData.Title", StringValue(L"Five"));
    m_file.Set(L"KXDS.MetaData.Album", LongValue(5));
    VARIANT_BOOL result;
    EXPECT_EQ(S_OK, MatchDefaultFields(L"=", L"5", &result));
    EXPECT_EQ(VARIANT_TRUE, result);
}

TEST_F(SearchPropertyMapping, AFailingSourceTreeGivesItsFailureAndNoNewRoot)
{
    const Node tree = m_tree.Logical(L"and", {m_tree.Compare(L"KXSEARCH.Property.Title", L"=", L"x"),
                                              m_tree.Compare(L"KXDS.MetaData.Album", L"<", L"z")});
    const NodeFault faults[] = {
        {L"and", L"GetChildCount", kHostFailure}, {L"and", L"GetChild1", kHostFailure},
        {L"and", L"GetText", kHostFailure},       {L"=", L"GetChild0", kHostFailure},
        {L"<", L"GetText", kHostFailure},         {L"z", L"GetKind", kHostFailure},
    };
    for (const NodeFault& fault : faults) {
        CallLog log;
        IKXSearchSyntaxNode* copy = reinterpret_cast<IKXSearchSyntaxNode*>(1);
        EXPECT_EQ(kHostFailure, MapSearchProperties(Observe(tree.Get(), &log, fault).Get(), &copy));
        EXPECT_EQ(nullptr, copy);
    }
    EXPECT_EQ(E_POINTER, MapSearchProperties(tree.Get(), nullptr));
}

TEST_F(SearchPropertyMapping, ANodeTheBuilderCannotMakeFailsTheExpansion)
{
    ComPtr<CExhaustedBuilderFactory> factory;
    ASSERT_EQ(S_OK, MakeObject(factory));
    IKXSearchSyntaxNode* replacement = reinterpret_cast<IKXSearchSyntaxNode*>(1);
    EXPECT_EQ(
        kBuilderFailure,
        ExpandSearchProperty(factory.Get(), m_tree.Compare(L"KXSEARCH.DefaultFields", L"=", L"x").Get(), &replacement));
    EXPECT_EQ(nullptr, replacement);
    // A comparison that is not mapped needs no new node.
    EXPECT_EQ(S_OK, ExpandSearchProperty(factory.Get(), m_tree.Compare(L"KXDS.MetaData.Title", L"=", L"x").Get(),
                                         &replacement));
    EXPECT_EQ(nullptr, replacement);
}

} // namespace
