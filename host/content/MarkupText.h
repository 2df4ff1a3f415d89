// HTML and Markdown read as their text, one code point at a time so that a
// tag, an entity or a link split by a read boundary is read whole: tags,
// comments, scripts and styles leave nothing (a block-level tag leaves a word
// break), entities become their characters, and Markdown's emphasis, heading
// and quote marks and link targets are dropped.
#pragma once
#include <cstddef>
#include "ContentTextSink.h"

class MarkupText
{
public:
    enum class Flavour
    {
        Html,
        Markdown,
    };

    MarkupText(Flavour flavour, ContentTextSink& sink) noexcept : m_markdown(flavour == Flavour::Markdown), m_sink(sink)
    {}

    void Add(char32_t codePoint);
    // The end of the file: what was held back for a lookahead is text.
    void Finish();

private:
    enum class State
    {
        Text,
        TagStart,   // after '<'
        TagName,    // the name, lower-cased
        InTag,      // attributes up to '>'
        Bang,       // after "<!": a comment or a declaration
        Comment,    // up to "-->"
        Skipped,    // a declaration or processing instruction up to '>'
        RawText,    // a script's or style's body up to its end tag
        Entity,     // after '&'
        LinkTarget, // Markdown: "(...)" after a link's "]"
    };
    static constexpr size_t kMaxName = 16;

    void AddText(char32_t codePoint);
    void AddMarkdown(char32_t codePoint);
    void EndTag();
    void EndEntity(bool terminated);
    void AddRawText(char32_t codePoint);

    bool m_markdown;
    ContentTextSink& m_sink;
    State m_state = State::Text;
    char m_name[kMaxName + 1] = {};
    size_t m_nameLength = 0;
    bool m_closing = false;
    char32_t m_quote = 0;
    int m_dashes = 0;
    // RawText: the end tag looked for ("</script") and how much of it is matched.
    const char* m_rawEnd = nullptr;
    size_t m_rawMatched = 0;
    // Markdown lookahead: at a line's start, after a ']', underscores held back.
    bool m_lineStart = true;
    bool m_afterBracket = false;
    int m_underscores = 0;
    bool m_afterWordCharacter = false;
    int m_linkDepth = 0;
};
