// Code point to full case folding, built once from the compiled-in table.
#pragma once
#include <cstdint>
#include <vector>

class CFullCaseFoldingMapping
{
public:
    // Takes the "C" and "F" rows; "S" and "T" rows are not full folding.
    CFullCaseFoldingMapping();
    ~CFullCaseFoldingMapping();
    CFullCaseFoldingMapping(const CFullCaseFoldingMapping&) = delete;
    CFullCaseFoldingMapping& operator=(const CFullCaseFoldingMapping&) = delete;

    // second is 0 when the folding is a single code point. Inline: it runs
    // once per folded character.
    bool Lookup(int32_t codePoint, int32_t& first, int32_t& second) const noexcept
    {
        // Negative code points wrap to huge pages and fall outside the index.
        const uint32_t page = static_cast<uint32_t>(codePoint) / kSlotsPerBlock;
        if (page >= m_blockOfPage.size()) return false;
        const uint16_t slot =
            m_slots[m_blockOfPage[page] * kSlotsPerBlock + static_cast<uint32_t>(codePoint) % kSlotsPerBlock];
        if (slot == 0) return false;
        first = m_foldings[slot - 1].first;
        second = m_foldings[slot - 1].second;
        return true;
    }

    // Set for good by the destructor of any mapping: folds that run after the
    // module-wide mapping is gone (static destruction) must not read it.
    static bool s_bDestroyed;

private:
    static constexpr uint32_t kSlotsPerBlock = 256;

    struct Folding
    {
        int32_t first;
        int32_t second;
    };

    void Set(int32_t codePoint, const Folding& folding);

    // Two-level index instead of an ordered map: one lookup is two array reads.
    // codePoint >> 8 picks a block of 256 slots; a slot holds 1 + the index of
    // its folding, 0 for none. Pages without foldings share the empty block 0.
    std::vector<uint16_t> m_blockOfPage;
    std::vector<uint16_t> m_slots;
    std::vector<Folding> m_foldings;
};
