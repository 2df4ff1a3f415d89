// Whether a text handed over piece by piece (a file's content, up to its cap)
// holds a literal, in any letter case and either Unicode form, as
// QueryMatcher finds it in a whole text: each piece is composed and folded
// once as it comes, only the literal's length of it is kept between pieces,
// and the search says it needs no more at the first match.
#pragma once
#include <cstddef>
#include "QueryWidening.h"
#include "host/content/ContentTextSink.h"
#include "text/CodeUnit.h"

class StreamedContains final : public ContentTextReader
{
public:
    // literal: folded and composed as QueryMatcher prepares it.
    StreamedContains(const KXString& literal, const TextForms& forms) : m_literal(literal), m_forms(forms) {}

    bool Take(const KXCHAR* units, size_t size) override;
    // The end of the text: searches what was held back.
    void Finish();

    bool Found() const noexcept { return m_found; }
    // Whether any text came at all: an empty text counts as missing.
    bool HadText() const noexcept { return m_hadText; }

private:
    void Search(const KXCHAR* units, size_t size);

    const KXString& m_literal;
    const TextForms& m_forms;
    // The units after the last place where the text may be composed piecewise.
    KXString m_held;
    // The folded end of the text searched so far (shorter than the literal), then the next folded part.
    KXString m_window;
    KXString m_folded;
    bool m_found = false;
    bool m_hadText = false;
};
