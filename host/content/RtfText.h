// RTF's text runs, one byte at a time so that a control word split by a read
// boundary is read whole: groups that hold no text (font and colour tables,
// pictures, field instructions, "\*" destinations) are skipped, \'hh bytes
// decode in the ANSI code page, \uN characters replace their fallbacks, and
// \bin data is passed over.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "ContentTextSink.h"

class RtfText
{
public:
    explicit RtfText(ContentTextSink& sink) : m_sink(sink) {}

    void Add(uint8_t byte);

private:
    enum class State
    {
        Text,
        Backslash,
        Word,
        Parameter,
        Hex,
        Binary,
    };
    struct Group
    {
        bool skipped;
        int fallbackLength; // \uc
    };
    static constexpr size_t kMaxWord = 32;
    static constexpr size_t kMaxDepth = 256;

    void Character(char32_t codePoint);
    void EndWord();
    void OpenGroup();
    void CloseGroup();
    bool Skipped() const noexcept { return m_skipped; }

    ContentTextSink& m_sink;
    State m_state = State::Text;
    std::vector<Group> m_groups;
    size_t m_depthBeyond = 0; // groups past kMaxDepth, which share the deepest one's state
    bool m_skipped = false;
    int m_fallbackLength = 1;
    bool m_groupStart = false; // no control word yet in the innermost group
    char m_word[kMaxWord + 1] = {};
    size_t m_wordLength = 0;
    bool m_negative = false;
    bool m_hasParameter = false;
    long m_parameter = 0;
    int m_hexDigits = 0;
    unsigned m_hexValue = 0;
    unsigned long m_binaryLeft = 0;
    int m_fallbackLeft = 0;
};
