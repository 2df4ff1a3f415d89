#include "QueryWildcards.h"

namespace {

bool IsWildcard(KXCHAR unit) noexcept
{
    return unit == '*' || unit == '?';
}

bool HoldsWildcard(const KXString& text) noexcept
{
    for (const KXCHAR unit : text) {
        if (IsWildcard(unit)) return true;
    }
    return false;
}

} // namespace

WildcardPattern ReadWildcards(const KXString& literal)
{
    if (!HoldsWildcard(literal)) return {WildcardForm::None, literal};
    const size_t first = literal.find_first_not_of(static_cast<KXCHAR>('*'));
    if (first == KXString::npos) return {WildcardForm::Everything, KXString()};
    const bool leading = first > 0;
    const bool trailing = literal.back() == '*';
    const size_t last = literal.find_last_not_of(static_cast<KXCHAR>('*'));
    KXString text = literal.substr(first, last + 1 - first);
    // A star or question mark inside the text, or more than one star at an end, is no plain form.
    if (HoldsWildcard(text) || first > 1 || literal.size() - 1 - last > 1) return {WildcardForm::Other, text};
    if (leading && trailing) return {WildcardForm::Inside, text};
    if (trailing) return {WildcardForm::Prefix, text};
    const bool extension =
        text.size() > 1 && text[0] == '.' && text.find(static_cast<KXCHAR>('.'), 1) == KXString::npos;
    return {extension ? WildcardForm::Extension : WildcardForm::Suffix, text};
}
