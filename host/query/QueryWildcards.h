// What a literal written with * or ? means: the language has no wildcards, so a
// star at an end of a text looked for anywhere is dropped, name patterns of
// three plain forms are rewritten, and every other * or ? is looked for as
// written with a warning.
#pragma once
#include "text/CodeUnit.h"

enum class WildcardForm
{
    None,       // no * or ? at all
    Everything, // only stars: "*"
    Inside,     // "*text*": the text anywhere
    Prefix,     // "text*": the text at the start
    Extension,  // "*.ext": the extension, which only contains can ask for
    Suffix,     // "*text" of any other text: the text at the end
    Other,      // any other use of * or ?: looked for as written, but by contains without its end stars
};

struct WildcardPattern
{
    WildcardForm form = WildcardForm::None;
    KXString text; // the literal without the stars at its ends (of its form, but for Other)
};

WildcardPattern ReadWildcards(const KXString& literal);
