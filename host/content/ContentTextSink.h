// The searchable text of one file as it is extracted: UTF-16, every run of
// white space, line breaks and control characters as one space (so that a
// phrase matches across a line break, and no NUL ends the text early), and no
// more than a cap of code units. A character that does not fit marks the text
// as cut: it was searched only up to the cap.
#pragma once
#include <cstddef>
#include <cstdint>
#include "text/CodeUnit.h"

// Who takes the text piece by piece as it is made, instead of the whole of it:
// a search that stops reading the file once it has its answer.
class ContentTextReader
{
public:
    // The next units of the text (never half of a surrogate pair); false once no more is needed.
    virtual bool Take(const KXCHAR* units, size_t size) = 0;

protected:
    ~ContentTextReader() = default;
};

class ContentTextSink
{
public:
    explicit ContentTextSink(size_t capacity, ContentTextReader* reader = nullptr)
        : m_capacity(capacity), m_reader(reader)
    {}

    // Room for units of text up front, when the file's size is known: at most the cap, or with a reader two pieces.
    void Reserve(size_t units)
    {
        m_text.reserve(m_reader != nullptr ? 2 * kPieceUnits : units < m_capacity ? units : m_capacity);
    }
    void Add(char32_t codePoint);
    // Bytes below 0x80 as their characters: the fast path of most text.
    void AddAscii(const uint8_t* bytes, size_t size);
    // Between words that the file's layout separates (a paragraph, a cell).
    void Break() noexcept { m_pendingSpace = m_given + m_text.size() != 0; }
    // Marks the text as cut without a character (the input bound was reached).
    void MarkCut() noexcept { m_cut = true; }
    // Hands the reader what it has not had yet; the end of the file.
    void Finish();

    // Past the cap, unless the reader had its answer from the text before it: a file searched to its answer
    // lost nothing.
    bool Cut() const noexcept { return m_cut && !m_answered; }
    // The reader needs no more of the text.
    bool Answered() const noexcept { return m_answered; }
    // Nothing more is taken: reading may stop.
    bool Done() const noexcept { return m_cut || m_answered; }
    // Without a reader: the whole text.
    const KXString& Text() const noexcept { return m_text; }
    KXString TakeText() noexcept { return std::move(m_text); }

private:
    // With a reader, a full piece goes to it.
    void GiveFullPiece()
    {
        if (m_reader != nullptr && m_text.size() >= kPieceUnits) Give();
    }
    void Give();

    static constexpr size_t kPieceUnits = 8192;

    KXString m_text;
    size_t m_capacity;
    ContentTextReader* m_reader;
    size_t m_given = 0; // units handed to the reader
    bool m_pendingSpace = false;
    bool m_cut = false;
    bool m_answered = false;
};

// White space, line breaks and control characters: what separates words.
bool IsContentSpace(char32_t codePoint) noexcept;
