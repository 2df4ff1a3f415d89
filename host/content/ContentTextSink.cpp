#include "ContentTextSink.h"

bool IsContentSpace(char32_t codePoint) noexcept
{
    if (codePoint <= 0x20 || (codePoint >= 0x7F && codePoint <= 0xA0)) return true;
    return codePoint == 0x1680 || (codePoint >= 0x2000 && codePoint <= 0x200A) || codePoint == 0x2028 ||
           codePoint == 0x2029 || codePoint == 0x202F || codePoint == 0x205F || codePoint == 0x3000;
}

void ContentTextSink::Add(char32_t codePoint)
{
    if (m_cut) return;
    if (IsContentSpace(codePoint)) {
        Break();
        return;
    }
    // A byte order mark, a soft hyphen and a zero-width space join what they stand between.
    if (codePoint == 0xFEFF || codePoint == 0xAD || codePoint == 0x200B) return;
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) codePoint = 0xFFFD;
    const size_t units = (codePoint >= 0x10000 ? 2 : 1) + (m_pendingSpace ? 1 : 0);
    if (m_text.size() + units > m_capacity) {
        m_cut = true;
        return;
    }
    if (m_pendingSpace) m_text.push_back(static_cast<KXCHAR>(' '));
    m_pendingSpace = false;
    if (codePoint < 0x10000) {
        m_text.push_back(static_cast<KXCHAR>(codePoint));
        return;
    }
    m_text.push_back(static_cast<KXCHAR>(0xD800 + ((codePoint - 0x10000) >> 10)));
    m_text.push_back(static_cast<KXCHAR>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
}
