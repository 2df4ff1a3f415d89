#include <gtest/gtest.h>
#include <vector>
#include "text/CaseFolding.h"
#include "Utf16.h"

namespace {

// Folded by a default-priority static initialiser of another translation unit:
// the module-wide mapping must already be built by then.
const KXString g_foldedDuringStaticInitialisation = [] {
    KXString folded;
    FoldCase(Units(u"STRASSE \u00DF"), folded);
    return folded;
}();

struct FoldCaseCase
{
    const char* name;
    KXString source;
    KXString expected;
};

const std::vector<FoldCaseCase>& FoldCaseCases()
{
    static const std::vector<FoldCaseCase> cases = {
        {"empty", Units({}), Units({})},
        {"sharp s folds to two units", Units({0x00DF}), Units({0x0073, 0x0073})},
        {"I ignores the Turkic row", Units({0x0049}), Units({0x0069})},
        {"I with dot above folds in full", Units({0x0130}), Units({0x0069, 0x0307})},
        {"full folding wins over the simple one", Units({0x1F88}), Units({0x1F00, 0x03B9})},
        {"three-point folding keeps two: U+0390", Units({0x0390}), Units({0x03B9, 0x0308})},
        {"three-point folding keeps two: U+FB03", Units({0xFB03}), Units({0x0066, 0x0066})},
        {"Deseret capital pair", Units({0xD801, 0xDC00}), Units({0xD801, 0xDC28})},
        {"high surrogate before a letter", Units({0xD801, 0x0041}), Units({0xD801, 0x0061})},
        {"high surrogate as the last unit", Units({0x0041, 0xD801}), Units({0x0061, 0xD801})},
        {"low surrogate alone", Units({0xDC00, 0x0041}), Units({0xDC00, 0x0061})},
        {"second high surrogate starts the pair", Units({0xD801, 0xD801, 0xDC00}), Units({0xD801, 0xD801, 0xDC28})},
        {"unmapped text", Units(u"abc 123.-_ \u4E2D\u6587 \u10A0\u0510"),
         Units(u"abc 123.-_ \u4E2D\u6587 \u10A0\u0510")},
        {"result ends at the first NUL", Units({0x0041, 0x0000, 0x0042}), Units({0x0061})},
        {"mixed title", Units(u"Stra\u00DFe \u039F\u0394\u038A\u03A3 \u041C\u041E\u0421\u041A\u0412\u0410"),
         Units(u"strasse \u03BF\u03B4\u03AF\u03C3 \u043C\u043E\u0441\u043A\u0432\u0430")},
        {"final sigma folds like sigma", Units({0x03C2, 0x03A3}), Units({0x03C3, 0x03C3})},
    };
    return cases;
}

void ExpectEveryCaseFolds()
{
    for (const FoldCaseCase& testCase : FoldCaseCases()) {
        KXString folded = Units(u"previous contents");
        EXPECT_TRUE(FoldCase(testCase.source, folded)) << testCase.name;
        EXPECT_EQ(Hex(testCase.expected), Hex(folded)) << testCase.name;
    }
}

TEST(FoldCase, FoldsEachCase)
{
    ExpectEveryCaseFolds();
}

TEST(FoldCase, MappingIsReadyForOtherStaticInitialisers)
{
    EXPECT_EQ(Hex(Units(u"strasse ss")), Hex(g_foldedDuringStaticInitialisation));
}

TEST(FoldCase, WorstCaseGrowthFitsOnBothSidesOfTheStackBuffer)
{
    // 127 units still fold on the stack, 128 need the heap; sharp s doubles
    // every unit, the Deseret pairs keep their length.
    for (size_t length : {size_t(127), size_t(128)}) {
        KXString folded;
        EXPECT_TRUE(FoldCase(KXString(length, KXCHAR(0x00DF)), folded)) << length;
        EXPECT_EQ(KXString(2 * length, KXCHAR('s')), folded) << length;

        KXString pairs;
        KXString expected;
        for (size_t i = 0; i < length / 2; ++i) {
            pairs += Units({0xD801, 0xDC00});
            expected += Units({0xD801, 0xDC28});
        }
        EXPECT_TRUE(FoldCase(pairs, folded)) << length;
        EXPECT_EQ(Hex(expected), Hex(folded)) << length;
    }
}

TEST(FoldCase, FoldsInPlace)
{
    KXString text = Units({0x00DF, 0x0041});
    EXPECT_TRUE(FoldCase(text, text));
    EXPECT_EQ(Hex(Units(u"ssa")), Hex(text));
}

struct BufferCase
{
    const char* name;
    KXString source;
    int32_t capacity;
    bool expectedResult;
    KXString expectedBuffer; // the first capacity units
};

TEST(FoldCaseToBuffer, StopsBeforeTheCharacterThatDoesNotFit)
{
    const BufferCase cases[] = {
        {"room for one unit and NUL", Units(u"ab"), 2, false, Units({0x0061, 0})},
        {"room for both units and NUL", Units(u"AB"), 3, true, Units({0x0061, 0x0062, 0})},
        {"two-unit folding is not split", Units({0x0061, 0x00DF}), 3, false, Units({0x0061, 0, 0})},
        {"surrogate pair is not split", Units({0x0061, 0xD801, 0xDC00}), 3, false, Units({0x0061, 0, 0})},
        {"room for NUL only", Units(u"a"), 1, false, Units({0})},
        {"empty source clears the buffer", Units({}), 3, true, Units({0, 0, 0})},
    };
    for (const BufferCase& testCase : cases) {
        std::vector<KXCHAR> buffer(testCase.capacity + 1, KXCHAR(0x7777));
        EXPECT_EQ(testCase.expectedResult,
                  FoldCaseToBuffer(testCase.source.data(), static_cast<int32_t>(testCase.source.size()), buffer.data(),
                                   testCase.capacity, ModuleCaseFoldingMapping()))
            << testCase.name;
        EXPECT_EQ(Hex(testCase.expectedBuffer), Hex(KXString(buffer.begin(), buffer.end() - 1))) << testCase.name;
        EXPECT_EQ(KXCHAR(0x7777), buffer.back()) << testCase.name << ": wrote past the capacity";
    }
}

TEST(FoldCaseToBuffer, NegativeLengthGivesAnEmptyResult)
{
    const KXString source = Units(u"A");
    KXCHAR buffer[2] = {0x7777, 0x7777};
    EXPECT_TRUE(FoldCaseToBuffer(source.data(), -1, buffer, 2, ModuleCaseFoldingMapping()));
    EXPECT_EQ(Hex(Units({0, 0})), Hex(KXString(buffer, 2)));
}

TEST(FoldCaseToBuffer, RefusesWithoutWritingAnything)
{
    const KXString source = Units(u"A");
    struct
    {
        const char* name;
        const KXCHAR* source;
        bool destination;
        int32_t capacity;
        const CFullCaseFoldingMapping* mapping;
    } const cases[] = {
        {"null source", nullptr, true, 2, ModuleCaseFoldingMapping()},
        {"null destination", source.data(), false, 2, ModuleCaseFoldingMapping()},
        {"zero capacity", source.data(), true, 0, ModuleCaseFoldingMapping()},
        {"negative capacity", source.data(), true, -1, ModuleCaseFoldingMapping()},
        {"no mapping", source.data(), true, 2, nullptr},
    };
    for (const auto& testCase : cases) {
        KXCHAR buffer[2] = {0x7777, 0x7777};
        EXPECT_FALSE(FoldCaseToBuffer(testCase.source, 1, testCase.destination ? buffer : nullptr, testCase.capacity,
                                      testCase.mapping))
            << testCase.name;
        EXPECT_EQ(Hex(Units({0x7777, 0x7777})), Hex(KXString(buffer, 2))) << testCase.name;
    }
}

TEST(ToSurrogatePair, SplitsOnlySupplementaryCodePoints)
{
    const struct
    {
        int32_t codePoint;
        bool expectedResult;
        KXCHAR high;
        KXCHAR low;
    } cases[] = {
        {0x0041, false, 0, 0},
        {0xFFFF, false, 0, 0},
        {0x10000, true, 0xD800, 0xDC00},
        {0x10428, true, 0xD801, 0xDC28},
        {0x10FFFF, true, 0xDBFF, 0xDFFF},
    };
    for (const auto& testCase : cases) {
        KXCHAR high = 0x7777;
        KXCHAR low = 0x7777;
        EXPECT_EQ(testCase.expectedResult, ToSurrogatePair(testCase.codePoint, high, low)) << testCase.codePoint;
        EXPECT_EQ(testCase.high, high) << testCase.codePoint;
        EXPECT_EQ(testCase.low, low) << testCase.codePoint;
    }
}

// Once any mapping has been destroyed (as the module-wide one is at unload),
// folds build their own mapping and must give the same answers.
class FoldCaseAfterDestruction : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(CFullCaseFoldingMapping::s_bDestroyed);
        {
            CFullCaseFoldingMapping destroyed;
        }
        ASSERT_TRUE(CFullCaseFoldingMapping::s_bDestroyed);
    }

    // Nothing in the module clears the flag; the other tests need the
    // module-wide mapping back.
    void TearDown() override { CFullCaseFoldingMapping::s_bDestroyed = false; }
};

TEST_F(FoldCaseAfterDestruction, GivesTheSameResults)
{
    ExpectEveryCaseFolds();
}

TEST_F(FoldCaseAfterDestruction, DoesNotReadTheGivenMapping)
{
    const KXString source = Units({0x00DF});
    KXCHAR buffer[3] = {};
    EXPECT_TRUE(FoldCaseToBuffer(source.data(), 1, buffer, 3, nullptr));
    EXPECT_EQ(Hex(Units({0x0073, 0x0073, 0})), Hex(KXString(buffer, 3)));
}

} // namespace
