/*
 * Turns bytes into code points in three steps: DetectTextEncoding judges the head of a file,
 * TextDecoder::Decode is given the bytes read by read, and Finish closes the last character.
 * Between calls the decoder keeps an unfinished UTF-8 sequence, an odd UTF-16 byte or a high
 * surrogate, so reads must arrive in order. Ill-formed input becomes U+FFFD and decoding goes on.
 * The ANSI table is one per process, shared by all decoders and by AnsiCodePoint, and is read
 * without a lock.
 */
#include "TextDecoding.h"
#include <cstring>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252: Latin-1 but for 0x80-0x9F; the five bytes it leaves undefined map to themselves.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178,
};

struct AnsiTable
{
    AnsiTable() noexcept
    {
        // Only 0x80-0x9F differ from their own value: 0x93 takes entry 0x13 of the list, U+201C.
        for (int byte = 0; byte < 256; ++byte) {
            points[byte] = byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : static_cast<char32_t>(byte);
        }
    }
    char32_t points[256];
};

AnsiTable& Ansi() noexcept
{
    // Built as Windows-1252 on first use, so a lookup works even when SetAnsiCodePage was not
    // called.
    static AnsiTable table;
    return table;
}

// Whether head is well-formed UTF-8, a sequence cut by its end included.
bool IsUtf8(const uint8_t* head, size_t size) noexcept
{
    size_t i = 0;
    while (i < size) {
        const uint8_t lead = head[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 could only begin overlong forms, and F5 upwards would pass 0x10FFFF; a
        // continuation byte cannot lead either.
        const size_t length = lead >= 0xC2 && lead < 0xE0   ? 2
                              : lead >= 0xE0 && lead < 0xF0 ? 3
                              : lead >= 0xF0 && lead < 0xF5 ? 4
                                                            : 0;
        if (length == 0) return false;
        for (size_t k = 1; k < length; ++k) {
            // The head may stop inside a character: one ending in E2 82 still counts as UTF-8.
            if (i + k >= size) return true;
            if ((head[i + k] & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

} // namespace

DetectedEncoding DetectTextEncoding(const uint8_t* head, size_t size) noexcept
{
    DetectedEncoding detected;
    // The UTF-16 marks come before the search for a NUL, since plain Latin text in UTF-16 has a
    // zero in every pair of bytes.
    if (size >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
        detected.encoding = TextEncoding::Utf16LittleEndian;
        detected.byteOrderMarkLength = 2;
        return detected;
    }
    if (size >= 2 && head[0] == 0xFE && head[1] == 0xFF) {
        detected.encoding = TextEncoding::Utf16BigEndian;
        detected.byteOrderMarkLength = 2;
        return detected;
    }
    // The caller has to skip the mark by this length: Decode does not drop it and would give
    // U+FEFF.
    if (size >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) detected.byteOrderMarkLength = 3;
    // An empty head is not searched; it ends up as UTF-8, not binary.
    detected.binary = size != 0 && std::memchr(head, 0, size) != nullptr;
    const size_t start = detected.byteOrderMarkLength;
    if (start == 0 && !IsUtf8(head, size)) detected.encoding = TextEncoding::Ansi;
    return detected;
}

void SetAnsiCodePage(const char32_t (&table)[256]) noexcept
{
    // The parameter is a reference to the whole array, so sizeof covers all 256 entries and not a
    // pointer.
    std::memcpy(Ansi().points, table, sizeof table);
}

char32_t AnsiCodePoint(uint8_t byte) noexcept
{
    return Ansi().points[byte];
}

void TextDecoder::Decode(const uint8_t* bytes, size_t size, std::vector<char32_t>& out)
{
    switch (m_encoding) {
    case TextEncoding::Utf8: DecodeUtf8(bytes, size, out); return;
    case TextEncoding::Utf16LittleEndian:
    case TextEncoding::Utf16BigEndian: DecodeUtf16(bytes, size, out); return;
    case TextEncoding::Ansi: break;
    }
    const char32_t* table = Ansi().points;
    // One byte is one character here, so nothing is carried over to the next read.
    for (size_t i = 0; i < size; ++i) out.push_back(table[bytes[i]]);
}

void TextDecoder::DecodeUtf8(const uint8_t* bytes, size_t size, std::vector<char32_t>& out)
{
    for (size_t i = 0; i < size; ++i) {
        const uint8_t byte = bytes[i];
        if (m_due > 0) {
            if ((byte & 0xC0) == 0x80) {
                // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
                m_partial = (m_partial << 6) | (byte & 0x3F);
                if (--m_due == 0) {
                    // The minimum turns down overlong forms, such as E0 80 80, which gives 0 where
                    // three bytes must reach 0x800. Surrogates, such as ED A0 80, are turned down
                    // too.
                    const bool wellFormed = m_partial >= m_minimum && m_partial <= 0x10FFFF &&
                                            !(m_partial >= 0xD800 && m_partial <= 0xDFFF);
                    out.push_back(wellFormed ? m_partial : kReplacement);
                }
                continue;
            }
            // The sequence broke off: the byte starts afresh.
            m_due = 0;
            // One U+FFFD stands for the whole broken sequence, and the byte is then read as a
            // lead: E2 41 gives U+FFFD and "A".
            out.push_back(kReplacement);
        }
        if (byte < 0x80) {
            out.push_back(byte);
        } else if (byte >= 0xC2 && byte < 0xE0) {
            m_partial = byte & 0x1F;
            m_due = 1;
            m_minimum = 0x80;
        } else if (byte >= 0xE0 && byte < 0xF0) {
            m_partial = byte & 0x0F;
            m_due = 2;
            m_minimum = 0x800;
        } else if (byte >= 0xF0 && byte < 0xF5) {
            m_partial = byte & 0x07;
            m_due = 3;
            m_minimum = 0x10000;
        } else {
            out.push_back(kReplacement);
        }
    }
}

void TextDecoder::DecodeUtf16(const uint8_t* bytes, size_t size, std::vector<char32_t>& out)
{
    const bool little = m_encoding == TextEncoding::Utf16LittleEndian;
    for (size_t i = 0; i < size; ++i) {
        // -1 means no byte is waiting, as 0 is a byte like the others.
        if (m_oddByte < 0) {
            m_oddByte = bytes[i];
            continue;
        }
        const auto first = static_cast<char32_t>(m_oddByte);
        m_oddByte = -1;
        const char32_t unit = little ? (first | (static_cast<char32_t>(bytes[i]) << 8)) : ((first << 8) | bytes[i]);
        if (m_highSurrogate != 0) {
            const char32_t high = m_highSurrogate;
            m_highSurrogate = 0;
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                // Each surrogate brings ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
                // 0x1F600.
                out.push_back(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
                continue;
            }
            // The high surrogate had no partner. The unit itself is still good and is handled
            // below, where it may open a pair of its own.
            out.push_back(kReplacement);
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            m_highSurrogate = unit;
            continue;
        }
        out.push_back(unit >= 0xDC00 && unit <= 0xDFFF ? kReplacement : unit);
    }
}

void TextDecoder::Finish(std::vector<char32_t>& out)
{
    // At most one U+FFFD, even when an odd byte and a high surrogate are both left over. The reset
    // lets the decoder start on new input.
    if (m_due > 0 || m_oddByte >= 0 || m_highSurrogate != 0) out.push_back(kReplacement);
    m_due = 0;
    m_oddByte = -1;
    m_highSurrogate = 0;
}
