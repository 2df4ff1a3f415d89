/*
 * Turns the bytes of one file into searchable text. The first kContentHeadBytes are held back
 * until they are complete or the file ends; the format is then chosen from them and the file name,
 * and the readers for it are built. From then on bytes pass from Feed through the input bound in
 * Extract to Decode, which drives the RTF reader, the decoder with the markup reader, or the
 * decoder alone, all writing to one sink. Finish must follow the last Feed: a file shorter than
 * the head gives no text before it.
 */
#include "ContentExtractor.h"
#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

constexpr const char* kMarkdownExtensions[] = {"md", "markdown", "mdown", "mkd", "mkdn", "mdwn"};
constexpr const char* kHtmlExtensions[] = {"htm", "html", "xhtml", "xht", "shtml"};

// Compares what follows the last dot, lowering only A to Z of the name, so the lists must be in
// lower case. "Notes.MD" matches "md"; "README" has no dot and "notes." nothing after it, so
// neither matches.
bool ExtensionIs(const KXString& fileName, const char* const* first, const char* const* last) noexcept
{
    const size_t dot = fileName.rfind(static_cast<KXCHAR>('.'));
    if (dot == KXString::npos) return false;
    const size_t length = fileName.size() - dot - 1;
    for (; first != last; ++first) {
        const char* extension = *first;
        if (std::strlen(extension) != length) continue;
        bool same = true;
        for (size_t i = 0; i < length && same; ++i) {
            KXCHAR unit = fileName[dot + 1 + i];
            if (unit >= 'A' && unit <= 'Z') unit = static_cast<KXCHAR>(unit + ('a' - 'A'));
            same = unit == static_cast<KXCHAR>(extension[i]);
        }
        if (same) return true;
    }
    return false;
}

// Whether head, past white space, starts with prefix (lower-case ASCII), in any letter case.
bool StartsWithIgnoringCase(const uint8_t* head, size_t size, const char* prefix) noexcept
{
    size_t i = 0;
    while (i < size && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n')) ++i;
    // The end of prefix is the match; a head that ends first is none, so "<ht" is not taken for
    // "<html".
    for (; *prefix != '\0'; ++prefix, ++i) {
        if (i >= size) return false;
        uint8_t byte = head[i];
        if (byte >= 'A' && byte <= 'Z') byte = static_cast<uint8_t>(byte + ('a' - 'A'));
        if (byte != static_cast<uint8_t>(*prefix)) return false;
    }
    return true;
}

bool StartsWith(const uint8_t* head, size_t size, const char* magic) noexcept
{
    const size_t length = std::strlen(magic);
    return size >= length && std::memcmp(head, magic, length) == 0;
}

} // namespace

// The order decides: signatures win over the name, then comes the test for a binary, then the
// extension, and last the look for an HTML start. A file a.md that begins with "{\rtf" is Rtf,
// while one that begins with "<html" stays Markdown.
ContentFormat ChooseContentFormat(const KXString& fileName, const uint8_t* head, size_t size) noexcept
{
    if (StartsWith(head, size, "{\\rtf")) return ContentFormat::Rtf;
    // Documents have readers of their own; their bytes are no text.
    if (StartsWith(head, size, "%PDF-") || StartsWith(head, size, "PK\x03\x04")) return ContentFormat::Binary;
    const DetectedEncoding encoding = DetectTextEncoding(head, size);
    if (encoding.binary) return ContentFormat::Binary;
    if (ExtensionIs(fileName, std::begin(kMarkdownExtensions), std::end(kMarkdownExtensions)))
        return ContentFormat::Markdown;
    if (ExtensionIs(fileName, std::begin(kHtmlExtensions), std::end(kHtmlExtensions))) return ContentFormat::Html;
    // The byte order mark is no white space and would defeat the comparison, so it is stepped
    // over.
    const size_t start = encoding.byteOrderMarkLength;
    // The comparison goes byte by byte and cannot match UTF-16, where an ASCII character takes two
    // bytes.
    if (encoding.encoding != TextEncoding::Utf16BigEndian && encoding.encoding != TextEncoding::Utf16LittleEndian &&
        (StartsWithIgnoringCase(head + start, size - start, "<!doctype html") ||
         StartsWithIgnoringCase(head + start, size - start, "<html"))) {
        return ContentFormat::Html;
    }
    return ContentFormat::PlainText;
}

// The input bound counts at least the head's size: a cap of 1000 units gives 8192 * 8 = 65536
// bytes, a cap of 100000 gives 800000.
ContentExtractor::ContentExtractor(KXString fileName, size_t textCapacity)
    : m_fileName(std::move(fileName)), m_sink(textCapacity),
      m_inputLeft(std::max<size_t>(textCapacity, kContentHeadBytes) * kInputPerTextUnit)
{}

void ContentExtractor::Feed(const uint8_t* bytes, size_t size)
{
    if (size == 0 || !WantsMore()) return;
    if (!m_started) {
        // Takes only what the head still lacks: with 8000 bytes held, a read of 1000 gives 192 to
        // the head, and the other 808 go to Extract after Start has passed the head on.
        const size_t taken = std::min(size, kContentHeadBytes - m_head.size());
        m_head.insert(m_head.end(), bytes, bytes + taken);
        bytes += taken;
        size -= taken;
        if (m_head.size() < kContentHeadBytes) return;
        Start();
    }
    Extract(bytes, size);
}

void ContentExtractor::Finish()
{
    if (!m_started) Start();
    // Characters the decoder gives at the end must reach the markup reader before its own Finish,
    // which closes what is still open.
    if (m_decoder) {
        m_decoded.clear();
        m_decoder->Finish(m_decoded);
        for (const char32_t c : m_decoded) {
            if (m_markup) m_markup->Add(c);
            else m_sink.Add(c);
        }
    }
    if (m_markup) m_markup->Finish();
}

void ContentExtractor::Start()
{
    m_started = true;
    m_format = ChooseContentFormat(m_fileName, m_head.data(), m_head.size());
    // No decoder exists for a binary; WantsMore is false from here on, so Extract never reaches
    // Decode.
    if (m_format == ContentFormat::Binary) return;
    if (m_format == ContentFormat::Rtf) {
        m_rtf = std::make_unique<RtfText>(m_sink);
    } else {
        const DetectedEncoding encoding = DetectTextEncoding(m_head.data(), m_head.size());
        m_decoder = std::make_unique<TextDecoder>(encoding.encoding);
        if (m_format != ContentFormat::PlainText) {
            m_markup = std::make_unique<MarkupText>(
                m_format == ContentFormat::Html ? MarkupText::Flavour::Html : MarkupText::Flavour::Markdown, m_sink);
        }
        // The decoder starts after the mark, which still counts against the input bound.
        m_head.erase(m_head.begin(), m_head.begin() + static_cast<std::ptrdiff_t>(encoding.byteOrderMarkLength));
        m_inputLeft -= std::min(m_inputLeft, encoding.byteOrderMarkLength);
    }
    const std::vector<uint8_t> head = std::move(m_head);
    m_head.clear();
    Extract(head.data(), head.size());
}

// Reaching the bound exactly is no cut. With 10 bytes left, a read of 10 is decoded whole; one
// more byte is then not decoded but marks the cut.
void ContentExtractor::Extract(const uint8_t* bytes, size_t size)
{
    if (size == 0 || !WantsMore()) return;
    // Bytes past the input bound are not read, and the text is cut.
    const bool beyondBound = size > m_inputLeft;
    size = std::min(size, m_inputLeft);
    m_inputLeft -= size;
    Decode(bytes, size);
    // Marked after Decode, because the sink drops whatever is added once it is cut.
    if (beyondBound) m_sink.MarkCut();
}

void ContentExtractor::Decode(const uint8_t* bytes, size_t size)
{
    if (m_rtf) {
        for (size_t i = 0; i < size && !m_sink.Cut(); ++i) m_rtf->Add(bytes[i]);
        return;
    }
    if (m_markup) {
        // In slices, so that a cut stops the decoding soon after.
        constexpr size_t kSlice = 16384;
        for (size_t offset = 0; offset < size && !m_sink.Cut(); offset += kSlice) {
            m_decoded.clear();
            m_decoder->Decode(bytes + offset, std::min(kSlice, size - offset), m_decoded);
            for (const char32_t c : m_decoded) m_markup->Add(c);
        }
        return;
    }
    // Plain text: runs of ASCII go to the sink as they are, the rest through the decoder.
    size_t offset = 0;
    while (offset < size && !m_sink.Cut()) {
        // For "ab", C3 A9, "c" the first pass sends two bytes as ASCII and C3 A9 to the decoder,
        // the second sends "c" as ASCII. When ASCII is not taken as it is, end == offset still
        // gives the decoder one byte of any value, so each pass moves on.
        size_t end = offset;
        if (m_decoder->TakesAsciiAsIs()) {
            while (end < size && bytes[end] < 0x80) ++end;
            m_sink.AddAscii(bytes + offset, end - offset);
            if (end == size) return;
            offset = end;
        }
        while (end < size && (bytes[end] >= 0x80 || end == offset)) ++end;
        m_decoded.clear();
        m_decoder->Decode(bytes + offset, end - offset, m_decoded);
        for (const char32_t c : m_decoded) m_sink.Add(c);
        offset = end;
    }
}
