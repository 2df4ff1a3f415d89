#include "text/FullCaseFoldingMapping.h"
#include "text/CaseFoldingTable.h"

bool CFullCaseFoldingMapping::s_bDestroyed = false;

CFullCaseFoldingMapping::CFullCaseFoldingMapping() : m_slots(kSlotsPerBlock, 0)
{
    for (const CaseFoldingEntry& entry : g_caseFoldingTable) {
        if (entry.status == 'C' || entry.status == 'F') Set(entry.codePoint, Folding{entry.first, entry.second});
    }
}

CFullCaseFoldingMapping::~CFullCaseFoldingMapping()
{
    s_bDestroyed = true;
}

void CFullCaseFoldingMapping::Set(int32_t codePoint, const Folding& folding)
{
    const uint32_t page = static_cast<uint32_t>(codePoint) / kSlotsPerBlock;
    if (page >= m_blockOfPage.size()) m_blockOfPage.resize(page + 1, 0);
    if (m_blockOfPage[page] == 0) {
        m_blockOfPage[page] = static_cast<uint16_t>(m_slots.size() / kSlotsPerBlock);
        m_slots.resize(m_slots.size() + kSlotsPerBlock, 0);
    }
    uint16_t& slot = m_slots[m_blockOfPage[page] * kSlotsPerBlock + static_cast<uint32_t>(codePoint) % kSlotsPerBlock];
    if (slot != 0) {
        m_foldings[slot - 1] = folding;
        return;
    }
    m_foldings.push_back(folding);
    slot = static_cast<uint16_t>(m_foldings.size());
}
