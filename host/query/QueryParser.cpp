#include "QueryParser.h"
#include <string>
#include <utility>
#include <vector>
#include "AsciiText.h"
#include "PropertyCatalogue.h"
#include "QueryComparison.h"
#include "QueryFailure.h"
#include "QueryLexer.h"
#include "QueryOperators.h"

namespace {

const char* const ImplicitJoin = DescribeConnective(SearchConnectiveId::And).word;

bool IsWord(const QueryToken& token, const char* word) noexcept
{
    return token.kind == QueryTokenKind::Word && EqualsAsciiIgnoringCase(token.text, word);
}

// A word or a quoted text: "exists" takes both.
bool IsLiteralWord(const QueryToken& token, const char* word) noexcept
{
    return (token.kind == QueryTokenKind::Word || token.kind == QueryTokenKind::Quoted) &&
           EqualsAsciiIgnoringCase(token.text, word);
}

bool IsConnective(const QueryToken& token, SearchConnectiveId id) noexcept
{
    return IsWord(token, DescribeConnective(id).word);
}

bool IsLogicalWord(const QueryToken& token) noexcept
{
    return token.kind == QueryTokenKind::Word && FindConnectiveNamed(token.text.data(), token.text.size()) != nullptr;
}

// "not", "!" and a word's leading "-" negate the term after them.
bool IsNegation(const QueryToken& token) noexcept
{
    return IsWord(token, "not") || token.kind == QueryTokenKind::Bang ||
           (token.kind == QueryTokenKind::Word && !token.text.empty() && token.text[0] == '-');
}

// The joins of shells and programming languages, which would otherwise be searched for as words.
const char* JoinMeant(const QueryToken& token) noexcept
{
    if (token.kind != QueryTokenKind::Word) return nullptr;
    for (const SearchConnectiveDescriptor& connective : kSearchConnectives) {
        if (token.text.find(FromAscii(connective.symbol)) != KXString::npos) return connective.word;
    }
    return nullptr;
}

// A quoted text that reads as a query of its own ("genre = rock") was most likely meant as one: a shell's
// quotes around one comparison of a query in several arguments make it one quoted text. It is searched as
// written all the same, since a name or a tag may hold it.
void WarnAboutQuotedQuery(QueryTree* tree, const QueryToken& quoted)
{
    QueryTree inner;
    QueryError ignored;
    if (!ParseQuery(quoted.text, &inner, &ignored)) return;
    for (const QueryNode& node : inner.nodes) {
        if (node.kind != QueryNodeKind::Comparison || node.origin == QueryTermOrigin::BareWord) continue;
        tree->warnings.push_back(
            QueryError{quoted.position,
                       Quoted(quoted.text) +
                           FromAscii(" is looked for as a text, since it is quoted (as an argument with a space "
                                     "is, of a query in several): to compare, drop those quotes, or put the "
                                     "whole query in one pair of shell quotes ('genre = rock and year > 1990')")});
        return;
    }
}

bool IsPlainWord(const QueryToken& token) noexcept
{
    return token.kind == QueryTokenKind::Word && !IsLogicalWord(token);
}

bool IsDotted(const KXString& text) noexcept
{
    return text.find(static_cast<KXCHAR>('.')) != KXString::npos;
}

bool IsAsciiLetter(KXCHAR unit) noexcept
{
    return (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z');
}

// "artist:queen" and "kxds.metadata.genre:folk": a letter, then letters, digits and dots, then a colon.
size_t PropertyColon(const KXString& word) noexcept
{
    if (word.empty() || !IsAsciiLetter(word[0])) return KXString::npos;
    for (size_t index = 1; index < word.size(); ++index) {
        const KXCHAR unit = word[index];
        if (unit == ':') return index;
        if (!IsAsciiLetter(unit) && !(unit >= '0' && unit <= '9') && unit != '.') return KXString::npos;
    }
    return KXString::npos;
}

KXString Describe(const QueryToken& token)
{
    switch (token.kind) {
    case QueryTokenKind::Word: return FromAscii("the word ") + Quoted(token.text);
    case QueryTokenKind::Quoted: return FromAscii("the quoted text ") + Quoted(token.text);
    case QueryTokenKind::End: return FromAscii("the end of the query");
    default: return Quoted(token.text);
    }
}

class QueryParser
{
public:
    QueryParser(std::vector<QueryToken> tokens, QueryTree* tree) : m_tokens(std::move(tokens)), m_tree(tree) {}

    void Run()
    {
        const size_t root = ParseOr(0);
        if (Current().kind != QueryTokenKind::End) {
            FailExpected("\"and\", \"or\", a search term or the end of the query");
        }
        m_tree->root = root;
    }

private:
    // "or" and "and" chains are loops that fold to the left; only parentheses recurse.
    size_t ParseOr(size_t depth)
    {
        size_t left = ParseAnd(depth);
        while (IsConnective(Current(), SearchConnectiveId::Or)) {
            KXString word = Take().text;
            const size_t right = ParseAnd(depth);
            left = AddLogicalNode(m_tree, std::move(word), left, right);
        }
        return left;
    }

    // Terms side by side are joined with "and" as if it were written.
    size_t ParseAnd(size_t depth)
    {
        size_t left = ParseUnary(depth);
        while (true) {
            KXString word = FromAscii(ImplicitJoin);
            const bool written = IsConnective(Current(), SearchConnectiveId::And);
            if (written) word = Take().text;
            else if (!StartsPrimary(Current())) break;
            const QueryToken& next = Current();
            const bool continuesEquality =
                !written && m_textEqualityEnd == m_index && next.kind == QueryTokenKind::Word;
            const size_t right = ParseUnary(depth);
            if (continuesEquality && IsSearchTerm(right)) WarnAboutLooseWord(next);
            left = AddLogicalNode(m_tree, std::move(word), left, right);
        }
        ExpectJoinOrEnd(depth);
        return left;
    }

    bool IsSearchTerm(size_t node) const noexcept
    {
        const QueryNode& top = m_tree->nodes[node];
        if (top.kind == QueryNodeKind::Comparison) return top.origin == QueryTermOrigin::BareWord;
        return m_tree->nodes[top.left].origin == QueryTermOrigin::BareWord &&
               m_tree->nodes[top.right].origin == QueryTermOrigin::BareWord;
    }

    // title = Silent Night compares the title with "Silent" and searches "Night" everywhere: what was meant
    // is most likely the two words together.
    void WarnAboutLooseWord(const QueryToken& word)
    {
        const QueryToken& name = m_tokens[m_textEqualityEnd - 3];
        const QueryToken& op = m_tokens[m_textEqualityEnd - 2];
        const QueryToken& literal = m_tokens[m_textEqualityEnd - 1];
        m_tree->warnings.push_back(
            QueryError{word.position, Quoted(word.text) +
                                          FromAscii(" is a search term of its own, joined with \"and\": to "
                                                    "compare with the words together, quote them, as in ") +
                                          name.text + FromAscii(" ") + op.text + FromAscii(" \"") + literal.text +
                                          FromAscii(" ") + word.text + FromAscii("\"")});
    }

    static bool StartsPrimary(const QueryToken& token) noexcept
    {
        return token.kind == QueryTokenKind::OpenParen || token.kind == QueryTokenKind::Quoted ||
               token.kind == QueryTokenKind::Bang || IsPlainWord(token);
    }

    // Negations in a row cancel in pairs; the term after an odd number is turned into its opposite.
    size_t ParseUnary(size_t depth)
    {
        bool negate = false;
        while (IsNegation(Current())) {
            negate = !negate;
            QueryToken& token = m_tokens[m_index];
            if (token.kind == QueryTokenKind::Word && token.text[0] == '-' && token.text.size() > 1) {
                // "-live": the rest of the word is the term.
                token.text.erase(0, 1);
                ++token.position;
                continue;
            }
            Take();
            if (!StartsPrimary(Current())) {
                FailExpected("a search term, a comparison or \"(\" after the negation (quote a text that holds "
                             "\"!\" or starts with \"-\")");
            }
        }
        const size_t operand = ParsePrimary(depth);
        return negate ? AddNotNode(m_tree, operand) : operand;
    }

    size_t ParsePrimary(size_t depth)
    {
        const QueryToken& token = Current();
        switch (token.kind) {
        case QueryTokenKind::OpenParen: return ParseParenthesized(depth);
        case QueryTokenKind::Quoted:
            if (token.text.empty())
                FailAt(token.position, FromAscii("expected a text to look for, found the empty text"));
            WarnAboutQuotedQuery(m_tree, token);
            return AddSearchTerm(m_tree, Take());
        case QueryTokenKind::Word:
            if (IsLogicalWord(token)) break;
            if (const char* meant = JoinMeant(token)) {
                FailAt(token.position, Quoted(token.text) + FromAscii(" joins nothing here: write \"") +
                                           FromAscii(meant) + FromAscii("\" (and quote a text that holds it)"));
            }
            if (token.text[0] == '^' && PropertyColon(token.text.substr(1)) != KXString::npos) {
                FailAt(token.position, Quoted(token.text) +
                                           FromAscii(" is no form of this language: to leave out "
                                                     "what matches, write -") +
                                           token.text.substr(1) + FromAscii(" or not ") + token.text.substr(1));
            }
            if (StartsPresence()) return ParsePresence();
            if (PropertyColon(token.text) != KXString::npos) return ParsePropertyColon();
            if (StartsComparison()) return ParseComparison();
            return AddSearchTerm(m_tree, Take());
        default: break;
        }
        FailExpected("a search term, a comparison or \"(\"");
    }

    size_t ParseParenthesized(size_t depth)
    {
        if (depth == MaxQueryNesting) {
            FailAt(
                Current().position,
                FromAscii(("parentheses nested deeper than " + std::to_string(MaxQueryNesting) + " levels").c_str()));
        }
        Take();
        const size_t inner = ParseOr(depth + 1);
        if (Current().kind != QueryTokenKind::CloseParen) FailExpected("\")\"");
        Take();
        return inner;
    }

    // "has genre", "has KXDS.MetaData.Genre"; "has" before a word that names no property is an error, and
    // before anything else (the end, a quoted text) a search term.
    bool StartsPresence() const noexcept { return IsWord(Current(), "has") && IsPlainWord(Next()); }

    size_t ParsePresence()
    {
        Take();
        const QueryToken& name = Take();
        if (FindProperty(name.text) == nullptr && !IsDotted(name.text)) {
            FailAt(name.position, FromAscii("unknown property ") + Quoted(name.text) +
                                      FromAscii(" after \"has\": did you mean \"") + SuggestedPropertyName(name.text) +
                                      FromAscii("\"? (to search for the words, quote them: \"has ") + name.text +
                                      FromAscii("\")"));
        }
        const PropertyEntry& property = ResolveProperty(name);
        return AddPresenceComparison(m_tree, property);
    }

    // A property's name followed by a word starts a comparison, and so does any word followed by an
    // operator, so that a mistyped name or operator is an error rather than a search for its words.
    bool StartsComparison() const noexcept
    {
        const QueryToken& next = Next();
        if (next.kind == QueryTokenKind::Symbol) return true;
        if (!IsPlainWord(next)) return false;
        return FindProperty(Current().text) != nullptr || IsOperatorName(next.text);
    }

    size_t ParseComparison()
    {
        const QueryToken& name = Take();
        const PropertyEntry& property = ResolveProperty(name);
        QueryToken op = Take();
        TextMatch match = TextMatch::AsWritten;
        if (op.text == FromAscii(kContainsWord) && property.kind == PropertyKind::Text) {
            op.text = FromAscii("contains");
            match = TextMatch::WholeWord;
        }
        // "==", "=>", "<>": symbols of other languages, which the lexer reads as two operators.
        const QueryToken& after = Current();
        if (op.kind == QueryTokenKind::Symbol && after.attached &&
            (after.kind == QueryTokenKind::Symbol || after.kind == QueryTokenKind::Bang)) {
            CheckComparisonOperator(property, name,
                                    QueryToken{op.kind, op.text + after.text, op.position, op.attached});
        }
        CheckComparisonOperator(property, name, op);
        if (op.text == FromAscii("exists")) return ParseExistsLiteral(property);
        const QueryToken& literal = Current();
        if (literal.kind != QueryTokenKind::Word && literal.kind != QueryTokenKind::Quoted) {
            FailExpected(FromAscii("a literal (a quoted text, a word or a number) after the operator ") +
                         Quoted(op.text));
        }
        Take();
        const QueryToken literalWithTime = WithUnquotedTime(property, literal);
        CheckLiteralShape(property, op, literalWithTime, Current());
        const bool equality = op.text == FromAscii("=") || op.text == FromAscii("!=");
        // A word that starts with a single quote gets its own warning, which says the same.
        const bool singleQuoted = !literal.text.empty() && literal.text[0] == '\'';
        if (property.kind == PropertyKind::Text && equality && literal.kind == QueryTokenKind::Word && !singleQuoted) {
            m_textEqualityEnd = m_index;
        }
        return AddTypedComparison(m_tree, property, name, op, literalWithTime, match);
    }

    // "date = 1975-11-21 10:20": a time of day right after a day of a date is part of it, not a term.
    QueryToken WithUnquotedTime(const PropertyEntry& property, const QueryToken& literal)
    {
        const QueryToken& next = Current();
        if (property.kind != PropertyKind::Date || literal.kind != QueryTokenKind::Word ||
            next.kind != QueryTokenKind::Word || !IsDay(literal.text) || !IsTimeOfDay(next.text)) {
            return literal;
        }
        QueryToken joined = literal;
        joined.text += FromAscii(" ") + Take().text;
        return joined;
    }

    static bool DigitsAt(const KXString& text, size_t at, size_t count) noexcept
    {
        for (size_t index = at; index < at + count; ++index) {
            if (index >= text.size() || text[index] < '0' || text[index] > '9') return false;
        }
        return true;
    }

    // 1975-11-21
    static bool IsDay(const KXString& text) noexcept
    {
        return text.size() == 10 && DigitsAt(text, 0, 4) && text[4] == '-' && DigitsAt(text, 5, 2) && text[7] == '-' &&
               DigitsAt(text, 8, 2);
    }

    // 10:20 or 10:20:30, with an optional offset after it (Z, +09:00)
    static bool IsTimeOfDay(const KXString& text) noexcept
    {
        if (!(DigitsAt(text, 0, 2) && text.size() >= 5 && text[2] == ':' && DigitsAt(text, 3, 2))) return false;
        return text.size() == 5 || text[5] == ':' || text[5] == 'Z' || text[5] == '+' || text[5] == '-';
    }

    // "exists" takes "true", "false" (the files without a value) or nothing; anything else after it is the
    // next term.
    size_t ParseExistsLiteral(const PropertyEntry& property)
    {
        const bool absent = IsLiteralWord(Current(), "false");
        if (absent || IsLiteralWord(Current(), "true")) Take();
        const size_t presence = AddPresenceComparison(m_tree, property);
        return absent ? AddNotNode(m_tree, presence) : presence;
    }

    // prop:value is "prop contains value" for a text, "prop = value" for the other kinds;
    // prop:"two words" takes the quoted text that follows the colon.
    size_t ParsePropertyColon()
    {
        const QueryToken& word = Take();
        const size_t colon = PropertyColon(word.text);
        const QueryToken name{QueryTokenKind::Word, word.text.substr(0, colon), word.position, word.attached};
        const PropertyEntry& property = ResolveProperty(name);
        QueryToken value{QueryTokenKind::Word, word.text.substr(colon + 1), word.position + colon + 1, true};
        RefuseForeignValue(name, value);
        if (value.text.empty()) {
            if (Current().kind != QueryTokenKind::Quoted || !Current().attached) {
                FailExpected(FromAscii("a value right after ") + Quoted(word.text));
            }
            value = Take();
        }
        value = WithUnquotedTime(property, value);
        // An extension is one short word: ext:flac asks for that one, not for every extension that holds it.
        const bool contains =
            property.kind == PropertyKind::Text && FromAscii(property.key) != FromAscii(kExtensionKey);
        const QueryToken opToken{QueryTokenKind::Symbol, FromAscii(contains ? "contains" : "="), word.position + colon,
                                 true};
        return AddTypedComparison(m_tree, property, name, opToken, value);
    }

    // The forms of other tools' queries, which would otherwise be searched as text: "title::android"
    // (a regular expression elsewhere) and "artist:a,b" (either of two).
    static void RefuseForeignValue(const QueryToken& name, const QueryToken& value)
    {
        if (!value.text.empty() && value.text[0] == ':') {
            FailAt(value.position, FromAscii("\"") + name.text +
                                       FromAscii("::\" is no form of this language (there are "
                                                 "no regular expressions): write ") +
                                       name.text + FromAscii(":") + value.text.substr(1) + FromAscii(" or ") +
                                       name.text + FromAscii(" = \"") + value.text.substr(1) + FromAscii("\""));
        }
        const size_t comma = value.text.find(static_cast<KXCHAR>(','));
        if (comma == KXString::npos) return;
        FailAt(value.position + comma, FromAscii("a comma does not join values here: write ") + name.text +
                                           FromAscii(":") + value.text.substr(0, comma) + FromAscii(" or ") +
                                           name.text + FromAscii(":") + value.text.substr(comma + 1) +
                                           FromAscii(" (to search for the comma, quote the text: ") + name.text +
                                           FromAscii(":\"") + value.text + FromAscii("\")"));
    }

    // After a term only a join, another term, a closing parenthesis (inside one) or the end may follow.
    void ExpectJoinOrEnd(size_t depth)
    {
        const QueryToken& token = Current();
        if (token.kind == QueryTokenKind::End || IsConnective(token, SearchConnectiveId::Or)) return;
        if (depth > 0 && token.kind == QueryTokenKind::CloseParen) return;
        FailExpected(depth > 0 ? "\"and\", \"or\", a search term or \")\""
                               : "\"and\", \"or\", a search term or the end of the query");
    }

    const QueryToken& Current() const noexcept { return m_tokens[m_index]; }

    // The token after the current one; the End token stands for anything past the end.
    const QueryToken& Next() const noexcept { return m_tokens[m_index + 1 < m_tokens.size() ? m_index + 1 : m_index]; }

    // The End token is never passed.
    const QueryToken& Take() noexcept
    {
        const QueryToken& token = m_tokens[m_index];
        if (token.kind != QueryTokenKind::End) ++m_index;
        return token;
    }

    [[noreturn]] void FailExpected(const char* expected) { FailExpected(FromAscii(expected)); }

    [[noreturn]] void FailExpected(const KXString& expected)
    {
        FailAt(Current().position, FromAscii("expected ") + expected + FromAscii(", found ") + Describe(Current()));
    }

    std::vector<QueryToken> m_tokens;
    QueryTree* m_tree;
    size_t m_index = 0;
    // The index after the last text comparison written PROPERTY = WORD (or !=), whose word a bare word
    // right after may have been meant to continue.
    size_t m_textEqualityEnd = 0;
};

} // namespace

bool ParseQuery(const KXString& text, QueryTree* tree, QueryError* error)
{
    *tree = QueryTree();
    std::vector<QueryToken> tokens;
    if (!TokenizeQuery(text, &tokens, error)) return false;
    try {
        QueryParser(std::move(tokens), tree).Run();
    } catch (QueryFailure& failure) {
        *tree = QueryTree();
        *error = std::move(failure.error);
        return false;
    }
    return true;
}
