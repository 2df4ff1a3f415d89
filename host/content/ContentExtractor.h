// The searchable text of one file from its bytes, fed in reads of any size:
// plain text and source by content (a file whose start holds a NUL byte and
// no UTF-16 byte order mark is a binary, and has no text), Markdown and HTML
// by extension or by their start, RTF by its start. At most a cap of text
// is kept, and at most kInputPerTextUnit bytes per unit of the cap are read:
// either bound marks the text as cut when more of the file follows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include "ContentTextSink.h"
#include "MarkupText.h"
#include "RtfText.h"
#include "TextDecoding.h"

enum class ContentFormat
{
    Binary,
    PlainText,
    Markdown,
    Html,
    Rtf,
};

// fileName: the last part of the path (its extension counts); head: the first
// bytes of the file, kContentHeadBytes or all of a shorter file.
ContentFormat ChooseContentFormat(const KXString& fileName, const uint8_t* head, size_t size) noexcept;

inline constexpr size_t kContentHeadBytes = 8192;

class ContentExtractor
{
public:
    static constexpr size_t kInputPerTextUnit = 8;

    ContentExtractor(KXString fileName, size_t textCapacity);

    // The file's size, when known: the text's room is made once.
    void ExpectBytes(uint64_t size) { m_sink.Reserve(size < SIZE_MAX ? static_cast<size_t>(size) : SIZE_MAX); }
    void Feed(const uint8_t* bytes, size_t size);
    // The end of the file.
    void Finish();

    // False once the text is cut or the file is known to hold none: reading may stop.
    bool WantsMore() const noexcept { return !m_sink.Cut() && m_format != ContentFormat::Binary; }
    // Known once kContentHeadBytes were fed, or at Finish.
    ContentFormat Format() const noexcept { return m_format; }
    bool Cut() const noexcept { return m_sink.Cut(); }
    KXString TakeText() noexcept { return m_sink.TakeText(); }

private:
    void Start();
    void Extract(const uint8_t* bytes, size_t size);
    void Decode(const uint8_t* bytes, size_t size);

    KXString m_fileName;
    ContentTextSink m_sink;
    size_t m_inputLeft;
    bool m_started = false;
    std::vector<uint8_t> m_head;
    ContentFormat m_format = ContentFormat::PlainText;
    std::unique_ptr<TextDecoder> m_decoder;
    std::unique_ptr<MarkupText> m_markup;
    std::unique_ptr<RtfText> m_rtf;
    std::vector<char32_t> m_decoded;
};
