#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include "text/CaseFolding.h"
#include "text/CaseFoldingTable.h"

namespace {

TEST(CaseFoldingTable, HoldsTheUnicode40RowsInFileOrder)
{
    std::map<char, int> rowsByStatus;
    int32_t highest = 0;
    int supplementaryFoldings = 0;
    for (int32_t i = 0; i < kCaseFoldingEntryCount; ++i) {
        const CaseFoldingEntry& entry = g_caseFoldingTable[i];
        ++rowsByStatus[entry.status];
        highest = std::max(highest, entry.codePoint);
        if (entry.first > 0xFFFF || entry.second > 0xFFFF) ++supplementaryFoldings;
        if (i > 0) {
            EXPECT_LE(g_caseFoldingTable[i - 1].codePoint, entry.codePoint) << "row " << i;
        }
    }
    EXPECT_EQ((std::map<char, int>{{'C', 739}, {'F', 103}, {'S', 27}, {'T', 2}}), rowsByStatus);
    EXPECT_EQ(0x10427, highest);
    EXPECT_EQ(40, supplementaryFoldings);
}

// The reference answer: an ordered map filled from the "C" and "F" rows, a
// later row replacing an earlier one.
std::map<int32_t, std::pair<int32_t, int32_t>> ExpectedFullFoldings()
{
    std::map<int32_t, std::pair<int32_t, int32_t>> expected;
    for (const CaseFoldingEntry& entry : g_caseFoldingTable) {
        if (entry.status == 'C' || entry.status == 'F') expected[entry.codePoint] = {entry.first, entry.second};
    }
    return expected;
}

TEST(FullCaseFoldingMapping, AnswersLikeAnOrderedMapOfTheFullRows)
{
    const auto expected = ExpectedFullFoldings();
    ASSERT_EQ(842u, expected.size());

    // Every code point found is a key with its pair, and 842 are found: so no
    // other code point has a folding.
    const CFullCaseFoldingMapping& mapping = *ModuleCaseFoldingMapping();
    size_t found = 0;
    for (int32_t codePoint = -1; codePoint <= 0x110000; ++codePoint) {
        int32_t first = -1;
        int32_t second = -1;
        if (!mapping.Lookup(codePoint, first, second)) continue;
        ++found;
        const auto row = expected.find(codePoint);
        ASSERT_TRUE(row != expected.end()) << std::hex << codePoint;
        EXPECT_EQ(row->second, std::make_pair(first, second)) << std::hex << codePoint;
    }
    EXPECT_EQ(842u, found);
    int32_t first = 0;
    int32_t second = 0;
    EXPECT_FALSE(mapping.Lookup(INT32_MIN, first, second));
    EXPECT_FALSE(mapping.Lookup(INT32_MAX, first, second));
}

} // namespace
