/*
 * Strips HTML or Markdown markup one character at a time and sends the remaining text to the sink.
 * Add is a state machine: text goes through AddMarkdown or AddText, and '<' and '&' lead into the
 * tag and entity states, which share m_name in turn. A character that ends a state without
 * belonging to it is given to Add again, after the state has changed. What is half read stays in
 * members, so input may be split anywhere; Finish must come last to write out an open reference or
 * '<'.
 */
#include "MarkupText.h"
#include <cstring>
#include <iterator>
#include "HtmlEntities.h"

namespace {

// Tags that separate the words on either side of them.
constexpr const char* kBlockTags[] = {
    "address", "article", "aside",    "blockquote", "body",   "br",     "caption", "dd",   "div",
    "dl",      "dt",      "fieldset", "figcaption", "figure", "footer", "form",    "h1",   "h2",
    "h3",      "h4",      "h5",       "h6",         "head",   "header", "hr",      "html", "img",
    "input",   "li",      "main",     "nav",        "ol",     "option", "p",       "pre",  "section",
    "table",   "tbody",   "td",       "tfoot",      "th",     "thead",  "title",   "tr",   "ul",
};

bool IsAsciiLetter(char32_t c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiDigit(char32_t c) noexcept
{
    return c >= '0' && c <= '9';
}

char LowerAscii(char32_t c) noexcept
{
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

// From U+0080 up everything counts as part of a word, so the underscore of "é_a" is kept as well.
bool IsWordCharacter(char32_t c) noexcept
{
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c >= 0x80;
}

} // namespace

void MarkupText::Add(char32_t c)
{
    switch (m_state) {
    case State::Text:
        if (m_markdown) {
            AddMarkdown(c);
            return;
        }
        AddText(c);
        return;
    case State::TagStart:
        if (IsAsciiLetter(c) || (c == '/' && !m_closing)) {
            if (c == '/') {
                m_closing = true;
                return;
            }
            // Set before Add is called again, so that this letter becomes the first of the name.
            m_state = State::TagName;
            m_nameLength = 0;
            Add(c);
            return;
        }
        if (c == '!' && !m_closing) {
            m_state = State::Bang;
            m_dashes = 0;
            return;
        }
        if (c == '?' && !m_closing) {
            m_state = State::Skipped;
            return;
        }
        // A '<' that starts no tag is text.
        m_state = State::Text;
        // "a < b" keeps its '<'. The character after it goes through Add again because it may open
        // a tag itself, as the second '<' of "<<b>" does.
        m_sink.Add('<');
        if (m_closing) m_sink.Add('/');
        m_afterWordCharacter = false;
        Add(c);
        return;
    case State::TagName:
        if (IsAsciiLetter(c) || IsAsciiDigit(c)) {
            // The rest of a longer name is dropped; m_name needs room for kMaxName characters and
            // the NUL set below.
            if (m_nameLength < kMaxName) m_name[m_nameLength++] = LowerAscii(c);
            return;
        }
        m_name[m_nameLength] = '\0';
        m_state = State::InTag;
        m_quote = 0;
        Add(c);
        return;
    case State::InTag:
        // A '>' inside quotes does not end the tag, as in <a title="x > y">.
        if (m_quote != 0) {
            if (c == m_quote) m_quote = 0;
            return;
        }
        if (c == '"' || c == '\'') m_quote = c;
        if (c == '>') EndTag();
        return;
    case State::Bang:
        // Two dashes open a comment; "<!DOCTYPE html>" has none and is skipped up to its '>'.
        if (c == '-' && ++m_dashes == 2) {
            m_state = State::Comment;
            m_dashes = 0;
            return;
        }
        if (c == '-') return;
        m_state = c == '>' ? State::Text : State::Skipped;
        return;
    case State::Comment:
        // The '>' of a tag inside the comment does not end it; "-->" does, and so does "--->" with
        // its three dashes.
        if (c == '>' && m_dashes >= 2) {
            m_state = State::Text;
            return;
        }
        m_dashes = c == '-' ? m_dashes + 1 : 0;
        return;
    case State::Skipped:
        if (c == '>') m_state = State::Text;
        return;
    case State::RawText: AddRawText(c); return;
    case State::Entity:
        // '#' counts only as the first character. The letter case is kept, unlike in a tag name,
        // because the entity table depends on it.
        if ((IsAsciiLetter(c) || IsAsciiDigit(c) || (c == '#' && m_nameLength == 0)) && m_nameLength < kMaxName) {
            m_name[m_nameLength++] = static_cast<char>(c);
            return;
        }
        EndEntity(c == ';');
        // In "&x<b>" the '<' ends the reference and must still open its tag.
        if (c != ';') Add(c);
        return;
    case State::LinkTarget:
        // Nested parentheses are counted: in "[a](b(1))" the depth goes 1, 2, 1, 0, and text
        // resumes after the last ')'.
        if (c == '(') ++m_linkDepth;
        if (c == ')' && --m_linkDepth == 0) m_state = State::Text;
        return;
    }
}

void MarkupText::AddText(char32_t c)
{
    if (c == '<') {
        m_state = State::TagStart;
        m_closing = false;
        return;
    }
    if (c == '&') {
        m_state = State::Entity;
        m_nameLength = 0;
        return;
    }
    m_sink.Add(c);
    m_afterWordCharacter = IsWordCharacter(c);
}

void MarkupText::AddMarkdown(char32_t c)
{
    // Settled before c is handled, while m_afterWordCharacter still tells of the character before
    // the underscores. "snake_case" keeps its underscore, " _word_ " loses both.
    if (m_underscores > 0 && c != '_') {
        // Inside a word (snake_case) underscores are text; at a word's edge they are emphasis.
        if (m_afterWordCharacter && IsWordCharacter(c)) {
            for (; m_underscores > 0; --m_underscores) m_sink.Add('_');
        }
        m_underscores = 0;
    }
    if (m_afterBracket) {
        m_afterBracket = false;
        if (c == '(') {
            m_state = State::LinkTarget;
            m_linkDepth = 1;
            return;
        }
    }
    const bool lineStart = m_lineStart;
    // Blanks, '#' and '>' keep the line start alive, so that all marks of "> ## Title" are
    // dropped, while the '#' of "C# code" stays.
    m_lineStart = c == '\n' || (lineStart && (c == ' ' || c == '\t' || c == '#' || c == '>'));
    if (lineStart && (c == '#' || c == '>')) return;
    switch (c) {
    case '_': ++m_underscores; return;
    case ']': m_afterBracket = true; return;
    case '[':
    case '*':
    case '`':
    case '~': return;
    default: break;
    }
    AddText(c);
}

// A block tag separates words whether it opens or closes: "<td>a</td><td>b</td>" gives "a b", but
// "a<b>b</b>" gives "ab". Only an opening script or style tag leads on to raw text, which is
// dropped up to its end tag.
void MarkupText::EndTag()
{
    m_state = State::Text;
    for (const char* block : kBlockTags) {
        if (std::strcmp(block, m_name) == 0) {
            m_sink.Break();
            break;
        }
    }
    if (m_closing) return;
    if (std::strcmp(m_name, "script") == 0) m_rawEnd = "</script";
    else if (std::strcmp(m_name, "style") == 0) m_rawEnd = "</style";
    else return;
    m_state = State::RawText;
    m_rawMatched = 0;
}

void MarkupText::AddRawText(char32_t c)
{
    if (LowerAscii(c) == m_rawEnd[m_rawMatched]) {
        if (m_rawEnd[++m_rawMatched] != '\0') return;
        // The end tag's name is matched; the rest of the tag is skipped.
        m_state = State::InTag;
        // Closing and without a name, the tag makes EndTag neither break the text nor enter raw
        // text again.
        m_closing = true;
        m_name[0] = '\0';
        m_quote = 0;
        return;
    }
    // The character that fails may start the end tag itself, as the second '<' of "<</script"
    // does. As '<' stands only at the front of m_rawEnd, no longer partial match can be lost.
    m_rawMatched = LowerAscii(c) == m_rawEnd[0] ? 1 : 0;
}

void MarkupText::EndEntity(bool terminated)
{
    m_state = State::Text;
    char32_t codePoint = 0;
    if (terminated && m_nameLength > 1 && m_name[0] == '#') {
        const bool hex = m_name[1] == 'x' || m_name[1] == 'X';
        uint32_t value = 0;
        bool digits = false;
        for (size_t i = hex ? 2 : 1; i < m_nameLength; ++i) {
            const char d = m_name[i];
            const int digit = IsAsciiDigit(static_cast<unsigned char>(d)) ? d - '0'
                              : hex && LowerAscii(static_cast<unsigned char>(d)) >= 'a' &&
                                      LowerAscii(static_cast<unsigned char>(d)) <= 'f'
                                  ? LowerAscii(static_cast<unsigned char>(d)) - 'a' + 10
                                  : -1;
            // Checked before the product: value is then at most 0x10FFFF * 16 + 15, which fits 32
            // bits.
            if (digit < 0 || value > 0x10FFFF) {
                digits = false;
                break;
            }
            // "&#233;" runs through 2, 23 and 233, "&#xE9;" through 14 and 233.
            value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
            digits = true;
        }
        // "&#0;" becomes U+FFFD, since a codePoint of 0 means no reference below.
        if (digits) codePoint = value == 0 || value > 0x10FFFF ? 0xFFFD : value;
    } else if (terminated) {
        codePoint = HtmlEntityCodePoint(m_name, m_nameLength);
    }
    if (codePoint != 0) {
        m_sink.Add(codePoint);
        m_afterWordCharacter = IsWordCharacter(codePoint);
        return;
    }
    // Not a reference: the text as written.
    m_sink.Add('&');
    for (size_t i = 0; i < m_nameLength; ++i) m_sink.Add(static_cast<unsigned char>(m_name[i]));
    if (terminated) m_sink.Add(';');
    // In "AT&T_x" the last character written is the 'T', so the underscore after it counts as
    // inside a word; a ';' is no word character.
    m_afterWordCharacter = terminated ? false : m_nameLength > 0;
}

void MarkupText::Finish()
{
    // "a &am" at the end of the file is kept as written, whereas an unfinished tag or comment
    // gives no text.
    if (m_state == State::Entity) EndEntity(false);
    if (m_state == State::TagStart) {
        m_sink.Add('<');
        if (m_closing) m_sink.Add('/');
    }
    m_state = State::Text;
}
