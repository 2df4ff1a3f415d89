#include "UnicodeForms.h"
#include <windows.h>

namespace {

// The text unchanged where Windows cannot normalize it (an unpaired surrogate, say): it is then compared
// as it stands.
KXString Normalized(NORM_FORM form, const KXString& text)
{
    if (text.empty()) return text;
    const int length = static_cast<int>(text.size());
    int capacity = ::NormalizeString(form, text.data(), length, nullptr, 0);
    // The first answer is an estimate; a short buffer says how much more it needs.
    for (int attempt = 0; attempt < 3 && capacity > 0; ++attempt) {
        KXString result(static_cast<size_t>(capacity), KXCHAR(0));
        const int written = ::NormalizeString(form, text.data(), length, &result[0], capacity);
        if (written > 0) {
            result.resize(static_cast<size_t>(written));
            return result;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
        capacity = -written;
    }
    return text;
}

KXString Composed(const KXString& text)
{
    return Normalized(NormalizationC, text);
}

KXString Decomposed(const KXString& text)
{
    return Normalized(NormalizationD, text);
}

} // namespace

const TextForms& WindowsTextForms() noexcept
{
    static const TextForms forms{Composed, Decomposed};
    return forms;
}
