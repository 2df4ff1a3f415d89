// The searchable text of one file as it is extracted: UTF-16, every run of
// white space, line breaks and control characters as one space (so that a
// phrase matches across a line break, and no NUL ends the text early), and no
// more than a cap of code units. A character that does not fit marks the text
// as cut: it was searched only up to the cap.
#pragma once
#include <cstddef>
#include <cstdint>
#include "text/CodeUnit.h"

class ContentTextSink
{
public:
    explicit ContentTextSink(size_t capacity) : m_capacity(capacity) {}

    // Room for units of text up front (at most the cap), when the file's size is known.
    void Reserve(size_t units) { m_text.reserve(units < m_capacity ? units : m_capacity); }
    void Add(char32_t codePoint);
    // Bytes below 0x80 as their characters: the fast path of most text.
    void AddAscii(const uint8_t* bytes, size_t size);
    // Between words that the file's layout separates (a paragraph, a cell).
    void Break() noexcept { m_pendingSpace = !m_text.empty(); }
    // Marks the text as cut without a character (the input bound was reached).
    void MarkCut() noexcept { m_cut = true; }

    bool Cut() const noexcept { return m_cut; }
    const KXString& Text() const noexcept { return m_text; }
    KXString TakeText() noexcept { return std::move(m_text); }

private:
    KXString m_text;
    size_t m_capacity;
    bool m_pendingSpace = false;
    bool m_cut = false;
};

// White space, line breaks and control characters: what separates words.
bool IsContentSpace(char32_t codePoint) noexcept;
