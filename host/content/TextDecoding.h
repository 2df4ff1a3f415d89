// Bytes of a text file to code points: UTF-8, UTF-16 with a byte order mark,
// or the ANSI code page when the start of the file is no UTF-8. Decoding
// goes on across any split of the bytes into reads: a character cut by a
// read boundary is completed by the next read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

enum class TextEncoding
{
    Utf8,
    Utf16LittleEndian,
    Utf16BigEndian,
    Ansi,
};

struct DetectedEncoding
{
    TextEncoding encoding = TextEncoding::Utf8;
    size_t byteOrderMarkLength = 0;
    // A NUL byte in a file without a UTF-16 byte order mark: a binary, whose
    // bytes are no text to search.
    bool binary = false;
};

// From the first bytes of a file (all of them when the file is shorter).
DetectedEncoding DetectTextEncoding(const uint8_t* head, size_t size) noexcept;

// The code point of each byte in the ANSI code page: Windows-1252 until the
// platform sets its own (a single-byte page; a double-byte page's lead bytes
// decode one by one). Set before any decoding starts.
void SetAnsiCodePage(const char32_t (&table)[256]) noexcept;
char32_t AnsiCodePoint(uint8_t byte) noexcept;

class TextDecoder
{
public:
    explicit TextDecoder(TextEncoding encoding) noexcept : m_encoding(encoding) {}

    // Appends the code points of bytes to out; an ill-formed sequence is U+FFFD.
    void Decode(const uint8_t* bytes, size_t size, std::vector<char32_t>& out);
    // What a character cut off by the end of the file leaves: U+FFFD.
    void Finish(std::vector<char32_t>& out);
    // Whether a byte below 0x80 next is that character by itself (no sequence is open, and the
    // encoding is 8-bit), so that a caller may take a run of them without the decoder.
    bool TakesAsciiAsIs() const noexcept
    {
        return m_encoding != TextEncoding::Utf16LittleEndian && m_encoding != TextEncoding::Utf16BigEndian &&
               m_due == 0;
    }

private:
    void DecodeUtf8(const uint8_t* bytes, size_t size, std::vector<char32_t>& out);
    void DecodeUtf16(const uint8_t* bytes, size_t size, std::vector<char32_t>& out);

    TextEncoding m_encoding;
    // UTF-8: the code point so far and the continuation bytes still due.
    char32_t m_partial = 0;
    int m_due = 0;
    char32_t m_minimum = 0;
    // UTF-16: a byte waiting for its pair, and a high surrogate for its low one.
    int m_oddByte = -1;
    char32_t m_highSurrogate = 0;
};
