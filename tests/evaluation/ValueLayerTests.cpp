#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <locale.h>
#include <string>
#include "EvaluationFixtures.h"
#include "evaluation/KXSearchASTEvaluator.h"
#include "evaluation/LiteralConversion.h"
#include "evaluation/ValueComparison.h"
#include "evaluation/ValueMakers.h"
#include "KXValues.h"

namespace {

KXValueReference Ref(const ComPtr<IKXValue>& value)
{
    return KXValueReference(value.Get());
}

long TypeCodeOf(const KXValueReference& value)
{
    long code = -1;
    EXPECT_EQ(S_OK, value.GetTypeCode(&code));
    return code;
}

class ValueLayer : public ::testing::Test
{
protected:
    KXValueReference Convert(const wchar_t* text, long typeCode)
    {
        KXValueReference value;
        EXPECT_EQ(S_OK, ConvertLiteral(text, typeCode, m_evaluator.GetValueFactory(), value.Receive()));
        return value;
    }

    CKXSearchASTEvaluator m_evaluator;
};

TEST_F(ValueLayer, NumbersParseAsTheRuntimeParsersDo)
{
    ASSERT_NE(nullptr, m_evaluator.GetValueFactory());
    const struct
    {
        const wchar_t* text;
        long number;
    } longs[] = {
        {L"12abc", 12},
        {L"abc", 0},
        {L"", 0},
        {L"  -7", -7},
        {L"+3 ", 3},
        {L"99999999999", LONG_MAX},
        {L"-99999999999", LONG_MIN},
    };
    for (const auto& row : longs) {
        const KXValueReference value = Convert(row.text, ValueTypeLong);
        ASSERT_TRUE(value) << row.text;
        EXPECT_EQ(ValueTypeLong, TypeCodeOf(value));
        EXPECT_EQ(row.number, value.ReadLong()) << row.text;
    }

    const struct
    {
        const wchar_t* text;
        LONGLONG number;
    } int64s[] = {
        {L"-5x", -5},
        {L"9007199254740993", 9007199254740993LL},
        {L"99999999999999999999", LLONG_MAX},
        {L"-99999999999999999999", LLONG_MIN},
    };
    for (const auto& row : int64s) EXPECT_EQ(row.number, Convert(row.text, ValueTypeInt64).ReadInt64()) << row.text;

    const struct
    {
        const wchar_t* text;
        double number;
    } doubles[] = {{L"1,5", 1.0}, {L"1.5", 1.5}, {L" -2.5e3", -2500.0}, {L"x", 0.0}};
    for (const auto& row : doubles) EXPECT_EQ(row.number, Convert(row.text, ValueTypeDouble).ReadDouble()) << row.text;
}

TEST_F(ValueLayer, DoubleLiteralsKeepTheFullStopWhateverTheProcessLocale)
{
    const std::string previous = ::setlocale(LC_ALL, nullptr);
    ASSERT_NE(nullptr, ::setlocale(LC_ALL, "German_Germany.1252"));
    const double withStop = Convert(L"1.5", ValueTypeDouble).ReadDouble();
    const double withComma = Convert(L"1,5", ValueTypeDouble).ReadDouble();
    ::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(1.5, withStop);
    EXPECT_EQ(1.0, withComma);
}

TEST_F(ValueLayer, BooleanLiterals)
{
    const struct
    {
        const wchar_t* text;
        bool value;
    } rows[] = {
        {L"true", true},   {L"TRUE", true}, {L"tRuE", true},   {L"1", true},  {L"false", false},
        {L"FALSE", false}, {L"0", false},   {L"yes", true},    {L"on", true}, {L"-1", true},
        {L"2", true},      {L"00", true},   {L"false ", true}, {L"", false},  {nullptr, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.value, ParseBooleanLiteral(row.text)) << (row.text ? row.text : L"(null)");
    }
    const KXValueReference converted = Convert(L"FaLsE", ValueTypeBoolean);
    ASSERT_TRUE(converted);
    EXPECT_EQ(ValueTypeBoolean, TypeCodeOf(converted));
    EXPECT_FALSE(converted.ReadBoolean());
    EXPECT_TRUE(Convert(L"on", ValueTypeBoolean).ReadBoolean());
}

TEST_F(ValueLayer, StringsConvertUnchangedAndOtherTypesToNoValue)
{
    const KXValueReference text = Convert(L" Mixed Case 12 ", ValueTypeString);
    EXPECT_EQ(ValueTypeString, TypeCodeOf(text));
    EXPECT_EQ(L" Mixed Case 12 ", text.ReadString());

    for (long code : {4L, 6L, 7L, 8L, 9L, 10L, 11L, -1L}) EXPECT_FALSE(Convert(L"5", code)) << code;

    IKXValue* untouched = reinterpret_cast<IKXValue*>(1);
    EXPECT_EQ(E_INVALIDARG, ConvertLiteral(nullptr, ValueTypeString, m_evaluator.GetValueFactory(), &untouched));
    EXPECT_EQ(nullptr, untouched);
    EXPECT_EQ(E_POINTER, ConvertLiteral(L"5", ValueTypeLong, m_evaluator.GetValueFactory(), nullptr));
    // Without a factory nothing can be made, and that is no error.
    KXValueReference none;
    EXPECT_EQ(S_OK, ConvertLiteral(L"5", ValueTypeLong, nullptr, none.Receive()));
    EXPECT_FALSE(none);
}

TEST_F(ValueLayer, ReadersFallBackToTheirDefaults)
{
    const KXValueReference empty;
    EXPECT_FALSE(empty.ReadBoolean());
    EXPECT_EQ(0, empty.ReadLong());
    EXPECT_EQ(0, empty.ReadInt64());
    EXPECT_EQ(0.0, empty.ReadDouble());
    EXPECT_EQ(L"", empty.ReadString());
    LONGLONG ticks = 5;
    EXPECT_FALSE(empty.ReadDateTimeTicks(&ticks));

    // A value answers only its own type's interface.
    const KXValueReference text = Ref(StringValue(L"42"));
    EXPECT_EQ(0, text.ReadLong());
    EXPECT_FALSE(text.ReadBoolean());
    EXPECT_FALSE(text.ReadDateTimeTicks(&ticks));
    EXPECT_EQ(L"", Ref(StringValue(nullptr)).ReadString());
    EXPECT_EQ(L"", Ref(LongValue(42)).ReadString());

    ASSERT_TRUE(Ref(DateTimeValue(-123456789012345LL)).ReadDateTimeTicks(&ticks));
    EXPECT_EQ(-123456789012345LL, ticks);
}

TEST_F(ValueLayer, MakersGiveSetValuesOrNothing)
{
    IKXValueFactory* factory = m_evaluator.GetValueFactory();
    EXPECT_EQ(L"Straße", MakeStringValue(factory, L"Straße").ReadString());
    const KXValueReference noString = MakeStringValue(factory, nullptr);
    ASSERT_TRUE(noString);
    EXPECT_EQ(ValueTypeString, TypeCodeOf(noString));
    EXPECT_EQ(L"", noString.ReadString());
    EXPECT_EQ(-7, MakeLongValue(factory, -7).ReadLong());
    EXPECT_TRUE(MakeBooleanValue(factory, true).ReadBoolean());
    EXPECT_EQ(LLONG_MIN, MakeInt64Value(factory, LLONG_MIN).ReadInt64());
    EXPECT_EQ(0.25, MakeDoubleValue(factory, 0.25).ReadDouble());
    EXPECT_FALSE(MakeStringValue(nullptr, L"x"));
    EXPECT_FALSE(MakeLongValue(nullptr, 1));
}

TEST(CompareValues, FollowsTheFirstRuleThatFits)
{
    const double nan = std::nan("");
    const struct
    {
        const char* what;
        ComPtr<IKXValue> a;
        ComPtr<IKXValue> b;
        CompareOutcome outcome;
    } rows[] = {
        {"case differs only", StringValue(L"Hello"), StringValue(L"hELLO"), Equal},
        {"sharp s folds to ss", StringValue(L"Straße"), StringValue(L"STRASSE"), Equal},
        {"first differing unit", StringValue(L"abc"), StringValue(L"ABD"), Less},
        {"shorter text first", StringValue(L"ab"), StringValue(L"abc"), Less},
        {"units are unsigned", StringValue(L"\xFFFD"), StringValue(L"a"), Greater},
        {"Long with Int64", LongValue(5), Int64Value(5), Equal},
        {"Long widened with its sign", LongValue(-1), Int64Value(4294967295LL), Less},
        {"Int64 exact beyond doubles", Int64Value(9007199254740993LL), Int64Value(9007199254740992LL), Greater},
        {"Long with Double", LongValue(3), DoubleValue(2.5), Greater},
        {"NaN with a Long", DoubleValue(nan), LongValue(7), Equal},
        {"Double with NaN", DoubleValue(1.0), DoubleValue(nan), Equal},
        {"false before true", BooleanValue(false), BooleanValue(true), Less},
        {"Boolean with Long", BooleanValue(true), LongValue(1), Incomparable},
        {"String with Long", StringValue(L"5"), LongValue(5), Incomparable},
        {"date-times by ticks", DateTimeValue(200), DateTimeValue(100), Greater},
        {"date-time with Long", DateTimeValue(5), LongValue(5), Incomparable},
        {"opaque values", UnsetValue(ValueTypeStringList), UnsetValue(ValueTypeStringList), Incomparable},
        {"b empty", LongValue(1), nullptr, Incomparable},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.outcome, CompareValues(Ref(row.a), Ref(row.b))) << row.what;
    }
}

} // namespace
