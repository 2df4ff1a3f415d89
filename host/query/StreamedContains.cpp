#include "StreamedContains.h"
#include "text/CaseFolding.h"

namespace {

// Composition never reaches back over these: ASCII and the CJK ideographs are
// no second part of any composed character, so the text before them composes
// the same alone.
bool StartsStablePart(KXCHAR unit) noexcept
{
    return unit < 0x80 || (unit >= 0x3400 && unit <= 0x4DBF) || (unit >= 0x4E00 && unit <= 0x9FFF);
}

} // namespace

bool StreamedContains::Take(const KXCHAR* units, size_t size)
{
    if (m_found || size == 0) return !m_found;
    m_hadText = true;
    size_t stable = size;
    while (stable > 0 && !StartsStablePart(units[stable - 1])) --stable;
    // Only the last stable unit's start is sure; from it on the text waits for the next piece.
    if (stable == 0) {
        m_held.append(units, size);
        return true;
    }
    --stable;
    m_held.append(units, stable);
    Search(m_held.data(), m_held.size());
    m_held.assign(units + stable, size - stable);
    return !m_found;
}

void StreamedContains::Finish()
{
    if (!m_found) Search(m_held.data(), m_held.size());
    m_held.clear();
}

void StreamedContains::Search(const KXCHAR* units, size_t size)
{
    if (m_found || size == 0) return;
    // Plain text's usual case, folded in place as it is appended: no form to compose, and A to Z are all
    // that folding changes.
    const size_t start = m_window.size();
    m_window.append(units, size);
    KXCHAR any = 0;
    for (size_t i = start; i < m_window.size(); ++i) {
        const KXCHAR unit = m_window[i];
        any |= unit;
        if (static_cast<unsigned>(unit - 'A') < 26u) m_window[i] = static_cast<KXCHAR>(unit + ('a' - 'A'));
    }
    if (any >= 0x80) {
        m_window.resize(start);
        const KXString part(units, size);
        FoldCase(m_forms.composed != nullptr ? m_forms.composed(part) : part, m_folded);
        m_window += m_folded;
    }
    m_found = m_window.find(m_literal) != KXString::npos;
    // A match across the next boundary starts within the literal's length of the end.
    const size_t keep = m_literal.empty() ? 0 : m_literal.size() - 1;
    if (m_window.size() > keep) m_window.erase(0, m_window.size() - keep);
}
