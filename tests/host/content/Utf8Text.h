// Extracted text as UTF-8, so that failures read as text.
#pragma once
#include <string>
#include "host/documents/Utf8.h"
#include "text/CodeUnit.h"

inline std::string Utf8(const KXString& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t code = text[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size()) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        AppendUtf8(out, code);
    }
    return out;
}
