/*
 * Looks up the name of a character reference in two tables: first the Latin-1 names, where the
 * position gives the code point, then pairs of name and code point. Both are searched from the
 * front and hold no state. The result 0 can mean an unknown name because no entry has that code
 * point.
 */
#include "HtmlEntities.h"
#include <cstring>
#include <iterator>

namespace {

// U+00A0 to U+00FF in order.
constexpr const char* kLatin1Names[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};
// A missing or extra name would shift the code points of those after it; the count catches that,
// but not two names swapped.
static_assert(std::size(kLatin1Names) == 0x100 - 0xA0);

struct NamedEntity
{
    const char* name;
    char32_t codePoint;
};

// These code points do not follow one another, so each is written out and the order of the entries
// carries no meaning.
constexpr NamedEntity kOtherEntities[] = {
    {"amp", '&'},       {"lt", '<'},        {"gt", '>'},        {"quot", '"'},     {"apos", '\''},
    {"OElig", 0x152},   {"oelig", 0x153},   {"Scaron", 0x160},  {"scaron", 0x161}, {"Yuml", 0x178},
    {"fnof", 0x192},    {"circ", 0x2C6},    {"tilde", 0x2DC},   {"ensp", 0x2002},  {"emsp", 0x2003},
    {"thinsp", 0x2009}, {"zwnj", 0x200C},   {"zwj", 0x200D},    {"ndash", 0x2013}, {"mdash", 0x2014},
    {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"sbquo", 0x201A},  {"ldquo", 0x201C}, {"rdquo", 0x201D},
    {"bdquo", 0x201E},  {"dagger", 0x2020}, {"Dagger", 0x2021}, {"bull", 0x2022},  {"hellip", 0x2026},
    {"permil", 0x2030}, {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"euro", 0x20AC},  {"trade", 0x2122},
    {"larr", 0x2190},   {"rarr", 0x2192},   {"minus", 0x2212},  {"le", 0x2264},    {"ge", 0x2265},
};

// The name needs no NUL at its end. Comparing the lengths first keeps "l" from matching "lt" and
// memcmp within both texts. Letter case counts, as "dagger" and "Dagger" are different characters.
bool NameIs(const char* candidate, const char* name, size_t length) noexcept
{
    return std::strlen(candidate) == length && std::memcmp(candidate, name, length) == 0;
}

} // namespace

char32_t HtmlEntityCodePoint(const char* name, size_t length) noexcept
{
    for (size_t i = 0; i < std::size(kLatin1Names); ++i) {
        // "copy" stands at index 9, which gives 0xA0 + 9 = 0xA9.
        if (NameIs(kLatin1Names[i], name, length)) return static_cast<char32_t>(0xA0 + i);
    }
    for (const NamedEntity& entity : kOtherEntities) {
        if (NameIs(entity.name, name, length)) return entity.codePoint;
    }
    // An empty name ends here too; MarkupText then writes the reference out as it stood.
    return 0;
}
