#include "PhotoText.h"
#include "host/documents/Utf8.h"
#include "text/Utf8Sequence.h"

std::string TextOf8Bit(const uint8_t* bytes, size_t size)
{
    size_t end = 0;
    while (end < size && bytes[end] != 0) ++end;
    bool utf8 = true;
    for (size_t i = 0; i < end && utf8;) {
        const size_t length = Utf8SequenceLength(bytes + i, end - i);
        utf8 = length != 0;
        i += length;
    }
    if (utf8) return std::string(reinterpret_cast<const char*>(bytes), end);
    std::string text;
    for (size_t i = 0; i < end; ++i) AppendUtf8(text, bytes[i]);
    return text;
}

std::string TextOfUtf16(const uint8_t* bytes, size_t size, bool bigEndian)
{
    std::string text;
    const auto unit = [&](size_t i) -> uint32_t {
        return bigEndian ? (bytes[2 * i] << 8) | bytes[2 * i + 1] : bytes[2 * i] | (bytes[2 * i + 1] << 8);
    };
    const size_t units = size / 2;
    for (size_t i = 0; i < units; ++i) {
        uint32_t code = unit(i);
        if (code == 0) break;
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        AppendUtf8(text, code);
    }
    return text;
}
