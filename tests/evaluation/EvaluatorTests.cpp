#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "EvaluationFixtures.h"
#include "evaluation/KXSearchASTEvaluator.h"
#include "SearchOperatorTable.h"
#include "evaluation/SearchOperators.h"
#include "KXValues.h"
#include "support/HResult.h"

namespace {

constexpr HRESULT kHostFailure = static_cast<HRESULT>(0x8004A001L);

class Evaluator : public ::testing::Test
{
protected:
    HRESULT Run(IKXSearchSyntaxNode* tree, VARIANT_BOOL* result, CallLog* log = nullptr)
    {
        *result = VARIANT_TRUE;
        const HRESULT hr = m_evaluator.Evaluate(tree, m_file.WithLog(log), result);
        m_file.WithLog(nullptr);
        return hr;
    }

    TreeBuilder m_tree;
    PropertyTable m_file;
    CKXSearchASTEvaluator m_evaluator;
};

// Each row is a single comparison as the whole tree, on property "P".
TEST_F(Evaluator, ComparisonsConvertTheLiteralAndApplyTheOperator)
{
    const struct
    {
        const char* what;
        ComPtr<IKXValue> property;
        const wchar_t* op;
        const wchar_t* literal;
        HRESULT hr;
        bool result;
    } rows[] = {
        {"contains folds fully", StringValue(L"Die Straße"), L"contains", L"ss", S_OK, true},
        {"contains inside a word", StringValue(L"hello world"), L"contains", L"LO WO", S_OK, true},
        {"contains absent text", StringValue(L"hello"), L"contains", L"xyz", S_OK, false},
        {"contains empty literal", StringValue(L"hello"), L"contains", L"", E_FAIL, false},
        {"doesNotContain empty literal", StringValue(L"hello"), L"doesNotContain", L"", E_FAIL, false},
        {"doesNotContain absent text", StringValue(L"hello"), L"doesNotContain", L"xyz", S_OK, true},
        {"doesNotContain present text", StringValue(L"hello"), L"doesNotContain", L"ELL", S_OK, false},
        {"contains on a number", LongValue(5), L"contains", L"5", E_FAIL, false},
        {"derivedfrom", StringValue(L"a"), L"derivedfrom", L"a", E_NOTIMPL, false},
        {"<= on equal Longs", LongValue(7), L"<=", L"7", S_OK, true},
        {">= on a smaller Long", LongValue(7), L">=", L"12abc", S_OK, false},
        {"< on equal Longs", LongValue(7), L"<", L"7", S_OK, false},
        {"= with trailing letters", LongValue(12), L"=", L"12abc", S_OK, true},
        {"= with no digits", LongValue(0), L"=", L"abc", S_OK, true},
        {"= with a decimal comma", DoubleValue(1.0), L"=", L"1,5", S_OK, true},
        {"NaN equals a number", DoubleValue(std::nan("")), L"=", L"3", S_OK, true},
        {"= on saturated Int64", Int64Value(LLONG_MIN), L"=", L"-99999999999999999999", S_OK, true},
        {"!= on strings differing in case", StringValue(L"abc"), L"!=", L"ABC", S_OK, false},
        {"!= on different strings", StringValue(L"abc"), L"!=", L"abd", S_OK, true},
        {"< on folded strings", StringValue(L"apple"), L"<", L"Banana", S_OK, true},
        {"exists with Boolean false", BooleanValue(false), L"exists", L"false", S_OK, false},
        {"exists with Boolean true", BooleanValue(false), L"exists", L"TRUE", S_OK, true},
        {"exists with a Long", LongValue(1), L"exists", L"true", S_OK, false},
        {"> true against false", BooleanValue(true), L">", L"false", S_OK, true},
        {"> false against false", BooleanValue(false), L">", L"false", S_OK, false},
        {"> true against true", BooleanValue(true), L">", L"1", S_OK, false},
        {"date-time has no literal", DateTimeValue(5), L"<", L"9", S_OK, false},
        {"string list has no literal", UnsetValue(ValueTypeStringList), L"contains", L"a", S_OK, false},
        {"capital operator", StringValue(L"abc"), L"Contains", L"a", E_FAIL, false},
        {"host-only operator", StringValue(L"abc"), L"matchFull", L"abc", E_FAIL, false},
    };
    for (const auto& row : rows) {
        PropertyTable file;
        file.Set(L"P", row.property);
        VARIANT_BOOL result = VARIANT_TRUE;
        EXPECT_EQ(row.hr, m_evaluator.Evaluate(m_tree.Compare(L"P", row.op, row.literal).Get(), &file, &result))
            << row.what;
        EXPECT_EQ(row.result ? VARIANT_TRUE : VARIANT_FALSE, result) << row.what;
    }
}

std::vector<HRESULT> g_reportedFailures;

// A comparison that cannot match decides its tree as a failure does, but is
// no fault: only a failure of what the evaluator asks reaches the module's
// failure hook.
TEST_F(Evaluator, NoMatchIsNoFailure)
{
    const kx::FailureHook previous =
        kx::SetFailureHook([](const kx::FailureInfo& failure) noexcept { g_reportedFailures.push_back(failure.hr); });
    const struct
    {
        const char* what;
        ComPtr<IKXValue> property;
        const wchar_t* literal;
        HRESULT hookHears;
    } rows[] = {
        {"an empty text to look for", StringValue(L"hello"), L"", S_OK},
        {"a number looked for as text", LongValue(5), L"5", S_OK},
        {"the value cannot be read", StringValue(L"hello"), L"ell", kHostFailure},
    };
    for (const auto& row : rows) {
        g_reportedFailures.clear();
        PropertyTable file;
        file.Set(L"P", row.property);
        if (FAILED(row.hookHears)) file.FailOn(L"P", row.hookHears);
        VARIANT_BOOL result = VARIANT_TRUE;
        EXPECT_TRUE(FAILED(m_evaluator.Evaluate(m_tree.Compare(L"P", L"contains", row.literal).Get(), &file, &result)))
            << row.what;
        EXPECT_EQ(VARIANT_FALSE, result) << row.what;
        const bool heard =
            std::find(g_reportedFailures.begin(), g_reportedFailures.end(), row.hookHears) != g_reportedFailures.end();
        EXPECT_EQ(FAILED(row.hookHears), heard) << row.what;
        if (SUCCEEDED(row.hookHears)) EXPECT_TRUE(g_reportedFailures.empty()) << row.what;
    }
    kx::SetFailureHook(previous);
}

std::wstring Wide(const char* name)
{
    return std::wstring(name, name + std::strlen(name));
}

TEST(SearchOperators, EveryNameTheEvaluatorKnowsRefusesAMissingResultPointer)
{
    const KXValueReference text(StringValue(L"abc").Get());
    for (const SearchOperatorDescriptor& op : kSearchOperators) {
        const SearchOperator apply = FindSearchOperator(Wide(op.name).c_str());
        if (op.support == SearchOperatorSupport::Unknown) {
            EXPECT_EQ(nullptr, apply) << op.name;
            continue;
        }
        ASSERT_NE(nullptr, apply) << op.name;
        EXPECT_EQ(E_POINTER, apply(text, text, nullptr)) << op.name;
    }
}

// The host's "not" relies on these pairs: on every present value, exactly one of the two is true.
TEST(SearchOperators, EachOppositeIsTrueExactlyWhereItsOperatorIsFalse)
{
    const KXValueReference values[] = {KXValueReference(LongValue(1).Get()), KXValueReference(LongValue(2).Get())};
    const KXValueReference texts[] = {KXValueReference(StringValue(L"Night Train").Get()),
                                      KXValueReference(StringValue(L"night").Get()),
                                      KXValueReference(StringValue(L"day").Get())};
    for (const SearchOperatorDescriptor& op : kSearchOperators) {
        if (!HasOpposite(op)) continue;
        const SearchOperatorDescriptor& opposite = DescribeOperator(op.opposite);
        EXPECT_EQ(op.id, opposite.opposite) << op.name;
        EXPECT_EQ(op.textOnly, opposite.textOnly) << op.name;
        const SearchOperator apply = FindSearchOperator(Wide(op.name).c_str());
        const SearchOperator applyOpposite = FindSearchOperator(Wide(opposite.name).c_str());
        const auto check = [&](const KXValueReference& p, const KXValueReference& l) {
            VARIANT_BOOL result = VARIANT_FALSE;
            VARIANT_BOOL oppositeResult = VARIANT_FALSE;
            ASSERT_EQ(S_OK, apply(p, l, &result)) << op.name;
            ASSERT_EQ(S_OK, applyOpposite(p, l, &oppositeResult)) << opposite.name;
            EXPECT_NE(result != VARIANT_FALSE, oppositeResult != VARIANT_FALSE) << op.name;
        };
        if (op.textOnly) {
            for (const auto& p : texts) {
                for (const auto& l : texts) check(p, l);
            }
            continue;
        }
        for (const auto& p : values) {
            for (const auto& l : values) check(p, l);
        }
    }
}

TEST_F(Evaluator, AMissingPropertyIsFalseWhateverTheOperator)
{
    std::vector<std::wstring> names{L"Contains", L"bogus"};
    for (const SearchOperatorDescriptor& op : kSearchOperators) names.push_back(Wide(op.name));
    for (const std::wstring& op : names) {
        VARIANT_BOOL result;
        EXPECT_EQ(S_OK, Run(m_tree.Compare(L"Absent", op.c_str(), L"true").Get(), &result)) << op;
        EXPECT_EQ(VARIANT_FALSE, result) << op;
    }
}

TEST_F(Evaluator, LogicalWordsIgnoreAsciiCase)
{
    m_file.Set(L"Yes", StringValue(L"x"));
    m_file.Set(L"No", StringValue(L"y"));
    const struct
    {
        const wchar_t* word;
        const wchar_t* first;
        const wchar_t* second;
        bool result;
        int calls;
    } rows[] = {
        {L"and", L"Yes", L"Yes", true, 2},  {L"AND", L"Yes", L"No", false, 2}, {L"And", L"No", L"Yes", false, 1},
        {L"or", L"No", L"Yes", true, 2},    {L"Or", L"No", L"No", false, 2},   {L"OR", L"Yes", L"No", true, 1},
        {L"xor", L"Yes", L"Yes", false, 0}, {L"", L"Yes", L"Yes", false, 0},   {L"and ", L"Yes", L"Yes", false, 0},
    };
    for (const auto& row : rows) {
        m_file.calls = 0;
        const Node tree = m_tree.Logical(
            row.word, {m_tree.Compare(row.first, L"contains", L"x"), m_tree.Compare(row.second, L"contains", L"x")});
        VARIANT_BOOL result;
        EXPECT_EQ(S_OK, Run(tree.Get(), &result)) << row.word;
        EXPECT_EQ(row.result ? VARIANT_TRUE : VARIANT_FALSE, result) << row.word;
        EXPECT_EQ(row.calls, m_file.calls) << row.word;
    }
}

TEST_F(Evaluator, OrWhoseFirstChildIsTrueNeverAsksForTheSecondProperty)
{
    m_file.Set(L"Title", StringValue(L"Blue"));
    m_file.FailOn(L"Album", kHostFailure);
    const Node tree = m_tree.Logical(
        L"or", {m_tree.Compare(L"Title", L"contains", L"blue"), m_tree.Compare(L"Album", L"contains", L"blue")});
    VARIANT_BOOL result;
    EXPECT_EQ(S_OK, Run(tree.Get(), &result));
    EXPECT_EQ(VARIANT_TRUE, result);
    EXPECT_EQ(0, m_file.CallsFor(L"Album"));
}

TEST_F(Evaluator, MalformedTreesFail)
{
    const Node comparison = m_tree.Compare(L"P", L"=", L"1");
    const struct
    {
        const char* what;
        Node tree;
        HRESULT hr;
    } rows[] = {
        {"logical with one child", m_tree.Logical(L"and", {comparison}), E_FAIL},
        {"logical with three children", m_tree.Logical(L"or", {comparison, comparison, comparison}), E_FAIL},
        {"literal as root", m_tree.Make(LiteralKind, L"1"), E_FAIL},
        {"unknown kind as root", m_tree.Make(3, L"and", {comparison, comparison}), E_FAIL},
        {"unknown kind below and", m_tree.Logical(L"and", {m_tree.Make(3, L"x"), comparison}), E_FAIL},
        {"comparison without children", m_tree.Make(ComparisonKind, L"="), E_INVALIDARG},
        {"literal then property",
         m_tree.Make(ComparisonKind, L"=", {m_tree.Make(LiteralKind, L"1"), m_tree.Make(PropertyKind, L"P")}), S_OK},
        {"missing literal text",
         m_tree.Make(ComparisonKind, L"=", {m_tree.Make(PropertyKind, L"P"), m_tree.Make(LiteralKind, nullptr)}),
         E_INVALIDARG},
    };
    m_file.Set(L"P", LongValue(1));
    for (const auto& row : rows) {
        VARIANT_BOOL result;
        EXPECT_EQ(row.hr, Run(row.tree.Get(), &result)) << row.what;
        EXPECT_EQ(VARIANT_FALSE, result) << row.what;
    }
}

TEST_F(Evaluator, MissingArgumentsAreRefusedWithTheResultFalse)
{
    const Node tree = m_tree.Compare(L"P", L"=", L"1");
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(E_POINTER, m_evaluator.Evaluate(tree.Get(), &m_file, nullptr));
    EXPECT_EQ(E_POINTER, Run(nullptr, &result));
    EXPECT_EQ(VARIANT_FALSE, result);
    result = VARIANT_TRUE;
    EXPECT_EQ(E_POINTER, m_evaluator.Evaluate(tree.Get(), nullptr, &result));
    EXPECT_EQ(VARIANT_FALSE, result);
}

// The host calls of a walk, in the order the evaluation makes them.
TEST_F(Evaluator, CallsTheTreeAndTheCallbackInOrder)
{
    m_file.Set(L"A", StringValue(L"no"));
    m_file.Set(L"C", StringValue(L"yes"));
    const Node tree = m_tree.Logical(
        L"and", {m_tree.Logical(L"or", {m_tree.Compare(L"A", L"contains", L"yes"), m_tree.Compare(L"B", L"=", L"yes")}),
                 m_tree.Compare(L"C", L"contains", L"yes")});
    CallLog log;
    VARIANT_BOOL result;
    EXPECT_EQ(S_OK, Run(Observe(tree.Get(), &log).Get(), &result, &log));
    EXPECT_EQ(VARIANT_FALSE, result);
    const CallLog expected = {
        L"and.GetKind",      L"and.GetChildCount",  L"and.GetChild0",      L"and.GetChild1",    L"and.GetText",
        L"or.GetKind",       L"or.GetChildCount",   L"or.GetChild0",       L"or.GetChild1",     L"or.GetText",
        L"contains.GetKind", L"contains.GetChild0", L"contains.GetChild1", L"A.GetKind",        L"yes.GetKind",
        L"A.GetText",        L"resolve A",          L"yes.GetText",        L"contains.GetText", L"=.GetKind",
        L"=.GetChild0",      L"=.GetChild1",        L"B.GetKind",          L"yes.GetKind",      L"B.GetText",
        L"resolve B",        L"=.GetText",
    };
    EXPECT_EQ(expected, log);
}

TEST_F(Evaluator, AHostOrCallbackFailureEndsTheEvaluationUnlessShortCircuitSkipsIt)
{
    // or(and(A contains x, B contains x), C contains x), A false, C true.
    m_file.Set(L"A", StringValue(L"-"));
    m_file.Set(L"C", StringValue(L"x"));
    const Node tree = m_tree.Logical(L"or", {m_tree.Logical(L"and", {m_tree.Compare(L"A", L"contains", L"x"),
                                                                     m_tree.Compare(L"B", L"contains", L"x")}),
                                             m_tree.Compare(L"C", L"contains", L"x")});
    const struct
    {
        NodeFault fault;
        HRESULT hr;
        bool result;
    } rows[] = {
        {{}, S_OK, true},
        {{L"or", L"GetKind", kHostFailure}, kHostFailure, false},
        {{L"or", L"GetChildCount", kHostFailure}, kHostFailure, false},
        {{L"or", L"GetText", kHostFailure}, kHostFailure, false},
        {{L"or", L"GetChild0", kHostFailure}, E_POINTER, false},
        {{L"and", L"GetChild1", kHostFailure}, S_OK, true},
        {{L"or", L"GetChild1", kHostFailure}, E_POINTER, false},
        {{L"A", L"GetText", kHostFailure}, kHostFailure, false},
        {{L"x", L"GetKind", kHostFailure}, kHostFailure, false},
        {{L"B", L"GetKind", kHostFailure}, S_OK, true},
        {{L"C", L"GetText", kHostFailure}, kHostFailure, false},
    };
    for (const auto& row : rows) {
        CallLog log;
        VARIANT_BOOL result;
        EXPECT_EQ(row.hr, Run(Observe(tree.Get(), &log, row.fault).Get(), &result))
            << std::string(row.fault.label.begin(), row.fault.label.end()) << "."
            << std::string(row.fault.method.begin(), row.fault.method.end());
        EXPECT_EQ(row.result ? VARIANT_TRUE : VARIANT_FALSE, result);
    }

    m_file.FailOn(L"A", kHostFailure);
    const int callsForC = m_file.CallsFor(L"C");
    VARIANT_BOOL result;
    EXPECT_EQ(kHostFailure, Run(tree.Get(), &result));
    EXPECT_EQ(VARIANT_FALSE, result);
    EXPECT_EQ(callsForC, m_file.CallsFor(L"C"));
}

TEST_F(Evaluator, OneEvaluatorServesFileAfterFile)
{
    const Node tree = m_tree.Compare(L"Title", L"contains", L"moon");
    PropertyTable first;
    first.Set(L"Title", StringValue(L"Blue Moon"));
    PropertyTable second;
    second.Set(L"Title", StringValue(L"Sun"));
    for (int round = 0; round < 2; ++round) {
        VARIANT_BOOL result;
        EXPECT_EQ(S_OK, m_evaluator.Evaluate(tree.Get(), &first, &result));
        EXPECT_EQ(VARIANT_TRUE, result);
        EXPECT_EQ(S_OK, m_evaluator.Evaluate(tree.Get(), &second, &result));
        EXPECT_EQ(VARIANT_FALSE, result);
    }
}

} // namespace
