#include "QueryLexer.h"
#include "AsciiText.h"

namespace {

bool IsSpace(KXCHAR unit) noexcept
{
    return unit == ' ' || unit == '\t' || unit == '\r' || unit == '\n' || unit == '\f' || unit == '\v';
}

bool IsSymbolStart(KXCHAR unit) noexcept
{
    return unit == '=' || unit == '!' || unit == '<' || unit == '>';
}

bool IsLowSurrogate(KXCHAR unit) noexcept
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool IsHighSurrogate(KXCHAR unit) noexcept
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool EndsWord(KXCHAR unit) noexcept
{
    return IsSpace(unit) || IsSymbolStart(unit) || unit == '"' || unit == '(' || unit == ')';
}

class QueryLexer
{
public:
    QueryLexer(const KXString& text, std::vector<QueryToken>* tokens, QueryError* error)
        : m_text(text), m_tokens(tokens), m_error(error)
    {}

    bool Run()
    {
        while (true) {
            const size_t before = m_index;
            while (m_index < m_text.size() && IsSpace(m_text[m_index])) ++m_index;
            m_attached = m_index == before && before > 0;
            if (m_index == m_text.size()) {
                Add(QueryTokenKind::End, KXString(), m_index);
                return true;
            }
            if (!ReadToken()) return false;
        }
    }

private:
    bool ReadToken()
    {
        const size_t start = m_index;
        const KXCHAR unit = m_text[m_index];
        if (unit == '(' || unit == ')') {
            ++m_index;
            Add(unit == '(' ? QueryTokenKind::OpenParen : QueryTokenKind::CloseParen, KXString(1, unit), start);
            return true;
        }
        if (unit == '"') return ReadQuoted();
        if (IsSymbolStart(unit)) return ReadSymbol();
        while (m_index < m_text.size() && !EndsWordAt(m_index)) ++m_index;
        Add(QueryTokenKind::Word, m_text.substr(start, m_index - start), start);
        return true;
    }

    // A "!" inside a word is part of it (P!nk, Panic!), unless "!=" follows the word.
    bool EndsWordAt(size_t index) const noexcept
    {
        if (m_text[index] != '!') return EndsWord(m_text[index]);
        return index + 1 < m_text.size() && m_text[index + 1] == '=';
    }

    // A backslash takes the next code unit as it is, so \" and \\ stand for " and \.
    bool ReadQuoted()
    {
        const size_t start = m_index++;
        KXString value;
        while (m_index < m_text.size() && m_text[m_index] != '"') {
            if (m_text[m_index] == '\\') ++m_index;
            if (m_index == m_text.size()) break;
            value.push_back(m_text[m_index++]);
        }
        if (m_index == m_text.size()) {
            return Fail(start, "unterminated quoted text: expected a closing '\"' before the end of the query");
        }
        ++m_index;
        Add(QueryTokenKind::Quoted, std::move(value), start);
        return true;
    }

    bool ReadSymbol()
    {
        const size_t start = m_index;
        const KXCHAR first = m_text[m_index++];
        const bool withEquals = m_index < m_text.size() && m_text[m_index] == '=';
        if (withEquals && first != '=') ++m_index;
        const bool bang = first == '!' && !withEquals;
        Add(bang ? QueryTokenKind::Bang : QueryTokenKind::Symbol, m_text.substr(start, m_index - start), start);
        return true;
    }

    void Add(QueryTokenKind kind, KXString text, size_t index)
    {
        m_tokens->push_back(QueryToken{kind, std::move(text), PositionOf(index), m_attached});
    }

    // The 1-based code point position of a code unit index; indices only grow, so counting goes on from
    // the last one and the whole text is counted once.
    size_t PositionOf(size_t index) noexcept
    {
        for (; m_countedIndex < index; ++m_countedIndex) {
            const bool secondHalf = IsLowSurrogate(m_text[m_countedIndex]) && m_countedIndex > 0 &&
                                    IsHighSurrogate(m_text[m_countedIndex - 1]);
            if (!secondHalf) ++m_countedPoints;
        }
        return m_countedPoints + 1;
    }

    bool Fail(size_t index, const char* message)
    {
        m_error->position = PositionOf(index);
        m_error->message = FromAscii(message);
        return false;
    }

    const KXString& m_text;
    std::vector<QueryToken>* m_tokens;
    QueryError* m_error;
    size_t m_index = 0;
    bool m_attached = false;
    size_t m_countedIndex = 0;
    size_t m_countedPoints = 0;
};

} // namespace

bool TokenizeQuery(const KXString& text, std::vector<QueryToken>* tokens, QueryError* error)
{
    tokens->clear();
    return QueryLexer(text, tokens, error).Run();
}
