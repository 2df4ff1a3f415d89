// The text each format yields, whatever reads its bytes arrive in: every row
// runs whole and split into reads of 1, 3 and 7 bytes (a character, a tag, an
// entity or a control word cut by a read boundary), with the same answer.
#include <gtest/gtest.h>
#include <string>
#include "Utf8Text.h"
#include "host/content/ContentExtractor.h"

namespace {

struct Extracted
{
    std::string text; // UTF-8, for readable failures
    bool cut = false;
    ContentFormat format = ContentFormat::PlainText;
};

KXString Name(const char* name)
{
    return KXString(name, name + std::char_traits<char>::length(name));
}

Extracted Extract(const char* fileName, const std::string& bytes, size_t cap, size_t readSize)
{
    ContentExtractor extractor(Name(fileName), cap);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t offset = 0; offset < bytes.size() && extractor.WantsMore(); offset += readSize)
        extractor.Feed(data + offset, std::min(readSize, bytes.size() - offset));
    extractor.Finish();
    Extracted extracted;
    extracted.cut = extractor.Cut();
    extracted.format = extractor.Format();
    extracted.text = Utf8(extractor.TakeText());
    return extracted;
}

// UTF-16 bytes of ASCII text, with the byte order mark.
std::string Utf16(const std::string& ascii, bool bigEndian)
{
    std::string bytes = bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
    for (const char c : ascii) {
        bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return bytes;
}

struct Row
{
    const char* what;
    const char* fileName;
    std::string bytes;
    size_t cap;
    ContentFormat format;
    const char* text;
    bool cut;
};

constexpr size_t kBig = 1 << 20;

const Row kRows[] = {
    // Plain text and source, by content.
    {"a word in plain text", "notes.txt", "alpha\nbeta  gamma\r\n", kBig, ContentFormat::PlainText, "alpha beta gamma",
     false},
    {"a source file", "main.cpp", "int main() {\n\treturn 0; // zebra\n}\n", kBig, ContentFormat::PlainText,
     "int main() { return 0; // zebra }", false},
    {"a text file without an extension", "README", "plain words", kBig, ContentFormat::PlainText, "plain words", false},
    {"UTF-8 with a byte order mark", "a.txt",
     "\xEF\xBB\xBF"
     "caf\xC3\xA9 \xF0\x9F\x8E\xB5",
     kBig, ContentFormat::PlainText, "caf\xC3\xA9 \xF0\x9F\x8E\xB5", false},
    {"the ANSI code page for a file that is no UTF-8", "a.txt", "caf\xE9 \x80", kBig, ContentFormat::PlainText,
     "caf\xC3\xA9 \xE2\x82\xAC", false},
    {"UTF-16 little-endian", "u16.txt", Utf16("hello\nworld", false), kBig, ContentFormat::PlainText, "hello world",
     false},
    {"UTF-16 big-endian", "u16.txt", Utf16("hello world", true), kBig, ContentFormat::PlainText, "hello world", false},
    {"a binary: a NUL byte and no byte order mark", "data", std::string("ab\0cd", 5), kBig, ContentFormat::Binary, "",
     false},
    {"a PDF is no plain text", "a.txt", "%PDF-1.4 words", kBig, ContentFormat::Binary, "", false},
    {"control characters are spaces", "a.txt", "one\x01two\x7Fthree", kBig, ContentFormat::PlainText, "one two three",
     false},
    {"a word past the cap is cut off", "a.txt", "first second third", 12, ContentFormat::PlainText, "first second",
     true},
    {"text that ends at the cap is whole", "a.txt", "first second  \n", 12, ContentFormat::PlainText, "first second",
     false},
    // Markdown.
    {"Markdown emphasis, headings, quotes and links", "r.md",
     "# Title\n> quoted *bold* and __strong__ `code`\n[link text](http://x.example/y_(z)) snake_case\n", kBig,
     ContentFormat::Markdown, "Title quoted bold and strong code link text snake_case", false},
    {"Markdown inline HTML and entities", "r.markdown", "a <b>bold</b> &amp; caf&eacute;", kBig,
     ContentFormat::Markdown, "a bold & caf\xC3\xA9", false},
    // HTML.
    {"HTML tags, scripts, styles and comments", "p.html",
     "<html><head><title>T</title><style>p{x:1}</style></head><body><p>one</p><p>tw<b>o</b></p>"
     "<!-- hidden --><script>var s='</p>';</script><p title=\"a>b\">three</p></body></html>",
     kBig, ContentFormat::Html, "T one two three", false},
    {"HTML entities, named and numeric", "p.htm", "Caf&eacute; &#233;&#xE9; &lt;tag&gt; &nbsp;x &bogus; & y", kBig,
     ContentFormat::Html, "Caf\xC3\xA9 \xC3\xA9\xC3\xA9 <tag> x &bogus; & y", false},
    {"HTML known by its start", "page", "<!DOCTYPE html><p>by content</p>", kBig, ContentFormat::Html, "by content",
     false},
    {"a '<' that starts no tag is text", "p.html", "a < b and c<3", kBig, ContentFormat::Html, "a < b and c<3", false},
    {"HTML past the cap", "p.html", "<p>visible</p><p>hidden</p>", 8, ContentFormat::Html, "visible", true},
    {"UTF-16 HTML", "p.html", Utf16("<p>wide&amp;text</p>", false), kBig, ContentFormat::Html, "wide&text", false},
    // RTF.
    {"RTF text runs", "d.rtf",
     "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0;}{\\*\\generator W;}"
     "\\pard Hello \\b bold\\b0  world\\par caf\\'e9 \\u8364?\\emdash x{\\pict 0123}\\bin3 {}}end}",
     kBig, ContentFormat::Rtf, "Hello bold world caf\xC3\xA9 \xE2\x82\xAC\xE2\x80\x94xend", false},
    {"RTF by its start whatever the name", "letter.doc", "{\\rtf1 plain \\{braces\\}}", kBig, ContentFormat::Rtf,
     "plain {braces}", false},
    {"RTF past the cap", "d.rtf", "{\\rtf1 alpha beta}", 5, ContentFormat::Rtf, "alpha", true},
};

TEST(ContentExtractor, EachFormatYieldsItsTextWhateverTheReads)
{
    for (const Row& row : kRows) {
        for (const size_t readSize : {row.bytes.size() + 1, size_t{1}, size_t{3}, size_t{7}}) {
            SCOPED_TRACE(std::string(row.what) + ", reads of " + std::to_string(readSize));
            const Extracted extracted = Extract(row.fileName, row.bytes, row.cap, readSize);
            EXPECT_EQ(extracted.format, row.format);
            EXPECT_EQ(extracted.text, row.text);
            EXPECT_EQ(extracted.cut, row.cut);
        }
    }
}

TEST(ContentExtractor, ReadsNoMoreThanItsInputBoundForItsCap)
{
    // Markup without text is read only up to the bound, and the text is cut.
    std::string tags;
    while (tags.size() < 200000) tags += "<span class=\"x\"></span>";
    const Extracted extracted = Extract("tags.html", tags + "<p>late</p>", 1000, 4096);
    EXPECT_EQ(extracted.text, "");
    EXPECT_TRUE(extracted.cut);
}

TEST(ContentExtractor, TextNeverHoldsTwoSpacesOrEdgeSpaces)
{
    const Extracted extracted = Extract("a.txt", "  \t\n lead \n\n\n trail \n ", kBig, 64);
    EXPECT_EQ(extracted.text, "lead trail");
}

} // namespace
