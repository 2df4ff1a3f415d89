#include "PdfText.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFTokenizer.hh>
#include "CappedBuffer.h"
#include "PdfDocument.h"
#include "host/content/TextDecoding.h"

namespace {

// A ToUnicode map holds at most this many codes (two-byte codes number 65,536).
constexpr size_t kMostMappedCodes = 65536;
constexpr size_t kLargestCMap = size_t{1} << 20;

// How one font's string bytes become text.
struct FontText
{
    enum class Kind
    {
        Mapped,  // through its ToUnicode map
        Ansi,    // a simple font without a map: Windows-1252
        Unknown, // a composite font without a map: glyph numbers
    };
    Kind kind = Kind::Unknown;
    size_t codeBytes = 1;
    std::map<uint32_t, std::u32string> codes;
};

uint32_t HexValue(const std::string& hex) noexcept
{
    uint32_t value = 0;
    for (const char c : hex) value = value * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    return value;
}

// A CMap's destination: UTF-16BE as hexadecimal digits.
std::u32string Utf16Hex(const std::string& hex)
{
    std::u32string text;
    char32_t high = 0;
    for (size_t i = 0; i + 4 <= hex.size(); i += 4) {
        const char32_t unit = HexValue(hex.substr(i, 4));
        if (unit >= 0xD800 && unit < 0xDC00) {
            high = unit;
            continue;
        }
        if (high != 0 && unit >= 0xDC00 && unit < 0xE000) {
            text.push_back(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        } else {
            text.push_back(unit);
        }
        high = 0;
    }
    return text;
}

// The hexadecimal tokens (<...>) and brackets of a CMap's bfchar and bfrange sections.
void ReadCMap(const std::string& cmap, FontText& font)
{
    std::vector<std::string> tokens;
    for (size_t i = 0; i < cmap.size();) {
        const char c = cmap[i];
        if (c == '<') {
            const size_t end = cmap.find('>', i);
            if (end == std::string::npos) break;
            std::string hex;
            for (size_t k = i + 1; k < end; ++k) {
                if (std::isxdigit(static_cast<unsigned char>(cmap[k]))) hex += cmap[k];
            }
            tokens.push_back(hex);
            i = end + 1;
        } else if (c == '[' || c == ']') {
            tokens.emplace_back(1, c);
            ++i;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            size_t end = i;
            while (end < cmap.size() && std::isalpha(static_cast<unsigned char>(cmap[end]))) ++end;
            tokens.push_back("#" + cmap.substr(i, end - i));
            i = end;
        } else {
            ++i;
        }
    }
    enum class Section
    {
        None,
        Char,
        Range
    } section = Section::None;
    for (size_t i = 0; i < tokens.size() && font.codes.size() < kMostMappedCodes;) {
        const std::string& token = tokens[i];
        if (token == "#beginbfchar") section = Section::Char;
        if (token == "#beginbfrange") section = Section::Range;
        if (token == "#endbfchar" || token == "#endbfrange") section = Section::None;
        if (token[0] == '#' || token[0] == '[' || token[0] == ']' || section == Section::None) {
            ++i;
            continue;
        }
        if (token.size() >= 4) font.codeBytes = 2;
        if (section == Section::Char) {
            if (i + 1 >= tokens.size()) break;
            font.codes[HexValue(token)] = Utf16Hex(tokens[i + 1]);
            i += 2;
            continue;
        }
        if (i + 2 >= tokens.size()) break;
        const uint32_t low = HexValue(token);
        const uint32_t high = HexValue(tokens[i + 1]);
        if (tokens[i + 2] == "[") {
            size_t k = i + 3;
            for (uint32_t code = low; k < tokens.size() && tokens[k] != "]" && code <= high; ++code, ++k) {
                font.codes[code] = Utf16Hex(tokens[k]);
            }
            while (k < tokens.size() && tokens[k] != "]") ++k;
            i = k + 1;
            continue;
        }
        const std::u32string first = Utf16Hex(tokens[i + 2]);
        for (uint32_t code = low; code <= high && code - low < kMostMappedCodes && !first.empty(); ++code) {
            std::u32string text = first;
            text.back() += code - low;
            font.codes[code] = text;
        }
        i += 3;
    }
    font.kind = FontText::Kind::Mapped;
}

FontText ReadFont(QPDFObjectHandle font)
{
    FontText text;
    QPDFObjectHandle toUnicode = font.getKeyIfDict("/ToUnicode");
    if (toUnicode.isStream()) {
        CappedBuffer buffer(kLargestCMap);
        try {
            if (toUnicode.pipeStreamData(&buffer, nullptr, 0, qpdf_dl_generalized, true))
                ReadCMap(buffer.Bytes(), text);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {}
        if (text.kind == FontText::Kind::Mapped) return text;
    }
    QPDFObjectHandle subtype = font.getKeyIfDict("/Subtype");
    if (!(subtype.isName() && subtype.getName() == "/Type0")) text.kind = FontText::Kind::Ansi;
    return text;
}

class PageText
{
public:
    PageText(QPDFPageObjectHelper& page, ContentTextSink& sink) : m_sink(sink)
    {
        m_fonts = page.getAttribute("/Resources", false).getKeyIfDict("/Font");
    }

    // False when the page's content could not be read; *decoded grows by what it decoded to,
    // and the decoding stops past cap.
    bool Read(QPDFPageObjectHelper& page, size_t cap, size_t* decoded)
    {
        CappedBuffer content(cap);
        try {
            page.pipeContents(&content);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::length_error&) {
            *decoded += content.Bytes().size();
            m_tooLarge = true;
            return false;
        } catch (const std::exception&) {
            *decoded += content.Bytes().size();
            return false;
        }
        *decoded += content.Bytes().size();
        const auto input = std::make_shared<BufferInputSource>("page", content.Bytes());
        QPDFTokenizer tokenizer;
        std::vector<QPDFTokenizer::Token> operands;
        int arrayDepth = 0;
        while (!m_sink.Cut()) {
            const qpdf_offset_t before = input->tell();
            const QPDFTokenizer::Token token = tokenizer.readToken(input, "page", true);
            const QPDFTokenizer::token_type_e type = token.getType();
            if (type == QPDFTokenizer::tt_eof || (input->tell() == before && type == QPDFTokenizer::tt_bad)) break;
            if (type == QPDFTokenizer::tt_word) {
                Operator(token.getValue(), operands);
                if (token.getValue() == "ID") {
                    // An inline image's bytes up to EI are no operators.
                    char skipped = 0;
                    input->read(&skipped, 1);
                    tokenizer.expectInlineImage(input);
                    tokenizer.readToken(input, "page", true);
                }
                operands.clear();
                arrayDepth = 0;
                continue;
            }
            if (type == QPDFTokenizer::tt_array_open) ++arrayDepth;
            if (type == QPDFTokenizer::tt_array_close && arrayDepth > 0) --arrayDepth;
            // Operands past a few hundred are no text operator's.
            if (operands.size() < 4096) operands.push_back(token);
        }
        return true;
    }

    bool ShowedText() const noexcept { return m_showed; }
    bool SkippedText() const noexcept { return m_skipped; }
    // The page's content decoded past its cap and was not read.
    bool TooLarge() const noexcept { return m_tooLarge; }

private:
    void Operator(const std::string& name, const std::vector<QPDFTokenizer::Token>& operands)
    {
        if (name == "Tf") {
            for (const QPDFTokenizer::Token& operand : operands) {
                if (operand.getType() == QPDFTokenizer::tt_name) SelectFont(operand.getValue());
            }
            return;
        }
        if (name == "T*" || name == "BT" || name == "ET" || name == "Tm" || name == "TD") {
            m_sink.Break();
            return;
        }
        if (name == "Td") {
            // A move down is a new line; a move along it is the same word.
            if (operands.size() >= 2 && operands[operands.size() - 1].getValue() != "0") m_sink.Break();
            return;
        }
        if (name != "Tj" && name != "TJ" && name != "'" && name != "\"") return;
        if (name == "'" || name == "\"") m_sink.Break();
        for (const QPDFTokenizer::Token& operand : operands) {
            if (operand.getType() == QPDFTokenizer::tt_string) Show(operand.getValue());
            // In TJ a large step back between strings is the space a writer left out.
            if (name == "TJ" &&
                (operand.getType() == QPDFTokenizer::tt_integer || operand.getType() == QPDFTokenizer::tt_real) &&
                std::atof(operand.getValue().c_str()) < -200) {
                m_sink.Break();
            }
        }
    }

    void SelectFont(const std::string& name)
    {
        auto found = m_loaded.find(name);
        if (found == m_loaded.end()) {
            QPDFObjectHandle font = m_fonts.getKeyIfDict(name);
            found = m_loaded.emplace(name, font.isDictionary() ? ReadFont(font) : FontText{}).first;
        }
        m_font = &found->second;
    }

    void Show(const std::string& bytes)
    {
        if (m_font == nullptr || m_font->kind == FontText::Kind::Unknown) {
            m_skipped = true;
            return;
        }
        if (m_font->kind == FontText::Kind::Ansi) {
            for (const char byte : bytes) Add(AnsiCodePoint(static_cast<uint8_t>(byte)));
            return;
        }
        const size_t width = m_font->codeBytes;
        for (size_t i = 0; i + width <= bytes.size(); i += width) {
            uint32_t code = 0;
            for (size_t k = 0; k < width; ++k) code = (code << 8) | static_cast<uint8_t>(bytes[i + k]);
            const auto mapped = m_font->codes.find(code);
            if (mapped == m_font->codes.end()) continue;
            for (const char32_t c : mapped->second) Add(c);
        }
    }

    void Add(char32_t c)
    {
        m_sink.Add(c);
        if (c > ' ') m_showed = true;
    }

    ContentTextSink& m_sink;
    QPDFObjectHandle m_fonts;
    std::map<std::string, FontText> m_loaded;
    const FontText* m_font = nullptr;
    bool m_showed = false;
    bool m_skipped = false;
    bool m_tooLarge = false;
};

} // namespace

PdfTextRead ReadPdfText(ByteSource& source, ContentTextSink& sink)
{
    PdfTextRead result;
    QPDF pdf;
    if (OpenPdf(pdf, source) != PdfOpen::Opened) return result;
    try {
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        result.pdf = true;
        size_t decoded = 0;
        for (QPDFPageObjectHelper& page : pages) {
            if (sink.Cut()) break;
            if (result.pages == kMostPdfTextPages || decoded >= kMostPdfContent) {
                result.pagesCut = true;
                break;
            }
            ++result.pages;
            PageText text(page, sink);
            const bool read = text.Read(page, std::min(kLargestPageContent, kMostPdfContent - decoded), &decoded);
            if (!read || !text.ShowedText() || text.SkippedText()) ++result.unreadPages;
            if (text.TooLarge()) result.pagesCut = true;
            sink.Break();
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // A file that fails past its first pages keeps what they gave.
    }
    return result;
}
