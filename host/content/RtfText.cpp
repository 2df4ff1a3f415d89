#include "RtfText.h"
#include <cstring>
#include "TextDecoding.h"

namespace {

// Destinations whose groups hold no text of the document.
constexpr const char* kSkippedDestinations[] = {
    "colorschememapping", "colortbl",          "datastore", "filetbl", "fldinst", "fonttbl",  "generator", "info",
    "latentstyles",       "listoverridetable", "listtable", "object",  "pict",    "pgdsctbl", "revtbl",    "rsidtbl",
    "stylesheet",         "themedata",         "xmlnstbl",
};

// Each of these leaves a break in the sink, so that the last word of one cell or paragraph does
// not run into the first of the next.
constexpr const char* kBreakWords[] = {"cell", "line", "lbr", "page", "par", "row", "sect", "tab"};

struct NamedCharacter
{
    const char* word;
    char32_t codePoint;
};

constexpr NamedCharacter kCharacterWords[] = {
    {"bullet", 0x2022}, {"emdash", 0x2014},    {"endash", 0x2013},    {"lquote", 0x2018},
    {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
};

bool IsIn(const char* word, const char* const* first, const char* const* last) noexcept
{
    for (; first != last; ++first) {
        if (std::strcmp(*first, word) == 0) return true;
    }
    return false;
}

int HexDigit(uint8_t byte) noexcept
{
    if (byte >= '0' && byte <= '9') return byte - '0';
    if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
    if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
    return -1;
}

bool IsLetter(uint8_t byte) noexcept
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

} // namespace

void RtfText::Add(uint8_t byte)
{
    switch (m_state) {
    case State::Binary:
        // EndWord enters this state only with a count above zero, so the decrement cannot wrap.
        // Braces and backslashes in the data are counted, not parsed.
        if (--m_binaryLeft == 0) m_state = State::Text;
        return;
    case State::Hex: {
        const int digit = HexDigit(byte);
        // A broken escape is given up: a digit already read is dropped and this byte is parsed as
        // ordinary input, so in \'4} the brace still closes its group.
        if (digit < 0) {
            m_state = State::Text;
            Add(byte);
            return;
        }
        m_hexValue = m_hexValue * 16 + static_cast<unsigned>(digit);
        if (++m_hexDigits < 2) return;
        m_state = State::Text;
        Character(AnsiCodePoint(static_cast<uint8_t>(m_hexValue)));
        return;
    }
    case State::Backslash:
        if (IsLetter(byte)) {
            m_state = State::Word;
            m_wordLength = 0;
            m_hasParameter = false;
            m_negative = false;
            m_parameter = 0;
            Add(byte);
            return;
        }
        m_state = State::Text;
        switch (byte) {
        case '\'':
            m_state = State::Hex;
            m_hexDigits = 0;
            m_hexValue = 0;
            return;
        case '\\':
        case '{':
        case '}': Character(byte); return;
        case '~': Character(' '); return;
        case '_': Character('-'); return;
        case '\r':
        case '\n':
            if (!Skipped()) m_sink.Break();
            return;
        case '*':
            // m_groupStart stays set because the destination's own word comes next. The skip lasts
            // until CloseGroup restores the outer flag.
            if (m_groupStart) m_skipped = true;
            return;
        default: return; // \- and the other symbols leave no text
        }
    case State::Word:
        if (IsLetter(byte)) {
            // Letters past kMaxWord are dropped, which keeps room for the terminator. The words
            // looked up are all shorter, so a cut word matches none of them.
            if (m_wordLength < kMaxWord) m_word[m_wordLength++] = static_cast<char>(byte);
            return;
        }
        m_word[m_wordLength] = '\0';
        if (byte == '-' && !m_negative) {
            m_negative = true;
            m_state = State::Parameter;
            return;
        }
        m_state = State::Parameter;
        // The delimiter is still to be handled: in \par{ the brace goes on to Parameter, which
        // runs EndWord and then opens the group.
        Add(byte);
        return;
    case State::Parameter:
        if (byte >= '0' && byte <= '9') {
            m_hasParameter = true;
            // Below the limit one more digit gives at most 999999999, which fits a 32-bit long;
            // later digits are read but ignored.
            if (m_parameter < 100000000) m_parameter = m_parameter * 10 + (byte - '0');
            return;
        }
        // Set before EndWord, which may replace it with Binary.
        m_state = State::Text;
        EndWord();
        // A space ends the word and belongs to it.
        if (byte != ' ') Add(byte);
        return;
    case State::Text: break;
    }
    switch (byte) {
    case '\\': m_state = State::Backslash; return;
    case '{': OpenGroup(); return;
    case '}': CloseGroup(); return;
    case '\r':
    case '\n': return;
    default: Character(byte < 0x80 ? byte : AnsiCodePoint(byte)); return;
    }
}

void RtfText::Character(char32_t codePoint)
{
    m_groupStart = false;
    if (m_fallbackLeft > 0) {
        --m_fallbackLeft;
        return;
    }
    if (!Skipped()) m_sink.Add(codePoint);
}

void RtfText::EndWord()
{
    const char* word = m_word;
    const long parameter = m_negative ? -m_parameter : m_parameter;
    const bool groupStart = m_groupStart;
    // Cleared for every word, so a listed destination is skipped only as the first word of its
    // group.
    m_groupStart = false;
    if (std::strcmp(word, "bin") == 0) {
        if (m_hasParameter && parameter > 0) {
            m_state = State::Binary;
            m_binaryLeft = static_cast<unsigned long>(parameter);
        }
        return;
    }
    if (groupStart && IsIn(word, std::begin(kSkippedDestinations), std::end(kSkippedDestinations))) {
        m_skipped = true;
        return;
    }
    if (std::strcmp(word, "uc") == 0) {
        if (m_hasParameter && parameter >= 0 && parameter < 16) m_fallbackLength = static_cast<int>(parameter);
        return;
    }
    if (std::strcmp(word, "u") == 0 && m_hasParameter) {
        // The parameter is a signed 16-bit number, so -4064 stands for 65536 - 4064 = 61472
        // (U+F020).
        const long value = parameter < 0 ? parameter + 65536 : parameter;
        m_fallbackLeft = 0;
        if (!Skipped()) m_sink.Add(value > 0 && value < 0x110000 ? static_cast<char32_t>(value) : 0xFFFD);
        m_fallbackLeft = m_fallbackLength;
        return;
    }
    if (IsIn(word, std::begin(kBreakWords), std::end(kBreakWords))) {
        if (!Skipped()) m_sink.Break();
        return;
    }
    for (const NamedCharacter& named : kCharacterWords) {
        if (std::strcmp(named.word, word) == 0) {
            Character(named.codePoint);
            return;
        }
    }
}

void RtfText::OpenGroup()
{
    // A fallback ends at a brace, whether one opens or closes here.
    m_fallbackLeft = 0;
    m_groupStart = true;
    if (m_groups.size() >= kMaxDepth) {
        // Counting the groups past the limit bounds the stack and still pairs their closing
        // braces, so that these do not pop a kept group.
        ++m_depthBeyond;
        return;
    }
    m_groups.push_back(Group{m_skipped, m_fallbackLength});
}

void RtfText::CloseGroup()
{
    m_fallbackLeft = 0;
    m_groupStart = false;
    if (m_depthBeyond > 0) {
        --m_depthBeyond;
        return;
    }
    // A closing brace without an opening one leaves the skip flag and fallback length as they are.
    if (m_groups.empty()) return;
    m_skipped = m_groups.back().skipped;
    m_fallbackLength = m_groups.back().fallbackLength;
    m_groups.pop_back();
}
