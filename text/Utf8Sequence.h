// Where well-formed UTF-8 ends: for texts that may be UTF-8 or another code page.
#pragma once
#include <cstddef>
#include <cstdint>

// The length of the well-formed UTF-8 sequence at bytes (at most size bytes),
// 0 when there is none (an overlong form, a surrogate or a value above U+10FFFF counts as none).
inline size_t Utf8SequenceLength(const uint8_t* bytes, size_t size) noexcept
{
    const uint8_t lead = bytes[0];
    if (lead < 0x80) return 1;
    size_t length = 0;
    uint32_t code = 0;
    if ((lead & 0xE0) == 0xC0) length = 2, code = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0) length = 3, code = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0) length = 4, code = lead & 0x07;
    else return 0;
    if (length > size) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (bytes[i] & 0x3F);
    }
    constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}
