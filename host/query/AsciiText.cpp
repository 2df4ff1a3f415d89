#include "AsciiText.h"

namespace {

KXCHAR LowerAscii(KXCHAR unit) noexcept
{
    return (unit >= 'A' && unit <= 'Z') ? static_cast<KXCHAR>(unit - 'A' + 'a') : unit;
}

} // namespace

KXString FromAscii(const char* text)
{
    KXString result;
    for (; *text != '\0'; ++text) result.push_back(static_cast<KXCHAR>(static_cast<unsigned char>(*text)));
    return result;
}

bool EqualsAsciiIgnoringCase(const KXString& text, const char* word) noexcept
{
    size_t index = 0;
    for (; word[index] != '\0'; ++index) {
        if (index >= text.size()) return false;
        if (LowerAscii(text[index]) != LowerAscii(static_cast<KXCHAR>(static_cast<unsigned char>(word[index]))))
            return false;
    }
    return index == text.size();
}
