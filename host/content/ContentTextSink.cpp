#include "ContentTextSink.h"
#include <algorithm>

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

void ContentTextSink::AddAscii(const uint8_t* bytes, size_t size)
{
    if (m_cut || size == 0) return;
    // A space is written only for a space byte (or the one pending) before a character: the bytes
    // give at most one unit more than their number, written in place, then trimmed.
    size_t at = m_text.size();
    const size_t limit = at + std::min(m_capacity - at, size + 1);
    m_text.resize(limit);
    KXCHAR* const out = &m_text[0];
    bool pendingSpace = m_pendingSpace;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t byte = bytes[i];
        if (byte <= 0x20 || byte == 0x7F) {
            pendingSpace = at != 0;
            continue;
        }
        if (at + (pendingSpace ? 2 : 1) > limit) {
            m_cut = true;
            break;
        }
        if (pendingSpace) out[at++] = static_cast<KXCHAR>(' ');
        pendingSpace = false;
        out[at++] = static_cast<KXCHAR>(byte);
    }
    m_text.resize(at);
    m_pendingSpace = pendingSpace;
}
