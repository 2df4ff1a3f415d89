// The text of whole files through ExtractFileText: each document package by
// its parts (a word in the body, a word split across runs, an entity, the
// parts around the body after it, the order of slides, sheets and of an
// EPUB's spine), the bounds on hostile packages (a
// zip bomb, a part past its cap), and plain text across the extractor's own
// read boundary.
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include "Utf8Text.h"
#include "../documents/ZipBuilder.h"
#include "host/content/FileText.h"

namespace {

KXString NameText(const char* name)
{
    return KXString(name, name + std::char_traits<char>::length(name));
}

FileText Extract(const std::string& bytes, const char* name = "file", size_t cap = 1 << 20)
{
    MemoryByteSource source(bytes.data(), bytes.size());
    return ExtractFileText(source, NameText(name), cap);
}

const std::string kWordBody =
    "<?xml version=\"1.0\"?><w:document xmlns:w=\"w\"><w:body>"
    "<w:p><w:r><w:t>Quarterly </w:t></w:r><w:r><w:t>rep</w:t></w:r><w:r><w:t>ort</w:t></w:r></w:p>"
    "<w:p><w:r><w:instrText>HYPERLINK</w:instrText><w:t>caf&#233; &amp; more</w:t></w:r></w:p>"
    "</w:body></w:document>";

struct PackageRow
{
    const char* what;
    std::string zip;
    const char* text;
};

TEST(FileText, EachPackageGivesTheTextOfItsParts)
{
    const PackageRow rows[] = {
        {"DOCX: runs joined, paragraphs apart, field codes left out",
         ZipBuilder().Add("[Content_Types].xml", "<Types/>").Add("word/document.xml", kWordBody).Build(),
         "Quarterly report caf\xC3\xA9 & more"},
        {"DOCX: the body first, then headers and footers by number, footnotes, endnotes and comments",
         ZipBuilder()
             .Add("word/footer1.xml", "<w:ftr xmlns:w=\"w\"><w:p><w:r><w:t>foot</w:t></w:r></w:p></w:ftr>")
             .Add("word/comments.xml", "<w:comments xmlns:w=\"w\"><w:comment><w:p><w:r><w:t>remark</w:t></w:r>"
                                       "</w:p></w:comment></w:comments>")
             .Add("word/header10.xml", "<w:hdr xmlns:w=\"w\"><w:p><w:r><w:t>head10</w:t></w:r></w:p></w:hdr>")
             .Add("word/header2.xml", "<w:hdr xmlns:w=\"w\"><w:p><w:r><w:t>head2</w:t></w:r></w:p></w:hdr>")
             .Add("word/endnotes.xml", "<w:endnotes xmlns:w=\"w\"><w:endnote><w:p><w:r><w:t>endnote</w:t></w:r>"
                                       "</w:p></w:endnote></w:endnotes>")
             .Add("word/footnotes.xml", "<w:footnotes xmlns:w=\"w\"><w:footnote w:type=\"separator\"><w:p><w:r>"
                                        "<w:separator/></w:r></w:p></w:footnote><w:footnote><w:p><w:r><w:t>foot"
                                        "</w:t></w:r><w:r><w:t>note</w:t></w:r></w:p></w:footnote></w:footnotes>")
             .Add("word/document.xml", kWordBody)
             .Build(),
         "Quarterly report caf\xC3\xA9 & more head2 head10 foot footnote endnote remark"},
        {"XLSX from a streaming writer: inline strings and cached values by sheet, no formula, no shared strings",
         ZipBuilder()
             .Add("xl/workbook.xml", "<workbook/>")
             .Add("xl/worksheets/sheet10.xml", "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>tenth</t></is>"
                                               "</c></row></sheetData></worksheet>")
             .Add("xl/worksheets/sheet2.xml",
                  "<x:worksheet xmlns:x=\"x\"><x:sheetData><x:row><x:c t=\"inlineStr\"><x:is><x:r><x:t>Nor</x:t>"
                  "</x:r><x:r><x:t>th</x:t></x:r></x:is></x:c><x:c><x:v>42.5</x:v></x:c></x:row><x:row>"
                  "<x:c t=\"str\"><x:f>CONCAT(\"a\",\"b\")</x:f><x:v>ab</x:v></x:c><x:c t=\"b\"><x:v>1</x:v></x:c>"
                  "</x:row></x:sheetData></x:worksheet>")
             .Build(),
         "North 42.5 ab 1 tenth"},
        {"XLSX: the shared strings once, then the sheets' own values, not the cells' indexes into them",
         ZipBuilder()
             .Add("xl/workbook.xml", "<workbook/>")
             .Add("xl/sharedStrings.xml", "<sst><si><t>shared</t></si></sst>")
             .Add("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row><c t=\"s\"><v>0</v></c><c><v>7</v></c>"
                                              "</row></sheetData></worksheet>")
             .Build(),
         "shared 7"},
        {"XLSX: the shared strings",
         ZipBuilder()
             .Add("xl/workbook.xml", "<workbook/>")
             .Add("xl/sharedStrings.xml", "<sst><si><t>North</t></si><si><r><t>Sou</t></r><r><t>th</t></r></si></sst>")
             .Build(),
         "North South"},
        {"PPTX: slides by number",
         ZipBuilder()
             .Add("ppt/presentation.xml", "<p:presentation xmlns:p=\"p\"/>")
             .Add("ppt/slides/slide10.xml",
                  "<p:sld xmlns:a=\"a\" xmlns:p=\"p\"><a:p><a:r><a:t>ten</a:t></a:r></a:p></p:sld>")
             .Add("ppt/slides/slide2.xml",
                  "<p:sld xmlns:a=\"a\" xmlns:p=\"p\"><a:p><a:r><a:t>two</a:t></a:r></a:p></p:sld>")
             .Build(),
         "two ten"},
        {"PPTX: the slides, then their notes by number",
         ZipBuilder()
             .Add("ppt/presentation.xml", "<p:presentation xmlns:p=\"p\"/>")
             .Add("ppt/notesSlides/notesSlide2.xml",
                  "<p:notes xmlns:a=\"a\" xmlns:p=\"p\"><a:p><a:r><a:t>say two</a:t></a:r></a:p></p:notes>")
             .Add("ppt/notesSlides/notesSlide1.xml",
                  "<p:notes xmlns:a=\"a\" xmlns:p=\"p\"><a:p><a:r><a:t>say one</a:t></a:r></a:p></p:notes>")
             .Add("ppt/slides/slide1.xml",
                  "<p:sld xmlns:a=\"a\" xmlns:p=\"p\"><a:p><a:r><a:t>one</a:t></a:r></a:p></p:sld>")
             .Build(),
         "one say one say two"},
        {"ODT: the body's text, spaces and paragraphs",
         ZipBuilder()
             .Add("mimetype", "application/vnd.oasis.opendocument.text", ZipBuilder::Method::Stored)
             .Add("content.xml",
                  "<office:document-content xmlns:office=\"o\" xmlns:text=\"t\"><office:automatic-styles>"
                  "<x>style</x></office:automatic-styles><office:body><office:text><text:h>Title</text:h>"
                  "<text:p>one<text:s/>t<text:span>wo</text:span> &lt;three&gt;</text:p></office:text>"
                  "</office:body></office:document-content>")
             .Build(),
         "Title one two <three>"},
        {"ODT: the body, then the master pages' headers and footers, not their other text",
         ZipBuilder()
             .Add("styles.xml",
                  "<office:document-styles xmlns:office=\"o\" xmlns:style=\"s\" xmlns:text=\"t\">"
                  "<office:styles><x>style</x></office:styles><office:master-styles><style:master-page>"
                  "<style:header><text:p>running head</text:p></style:header><draw:frame><text:p>&lt;number&gt;"
                  "</text:p></draw:frame><style:footer-left><text:p>page <text:page-number>3</text:page-number>"
                  "</text:p></style:footer-left></style:master-page></office:master-styles>"
                  "</office:document-styles>")
             .Add("content.xml", "<office:document-content xmlns:office=\"o\" xmlns:text=\"t\"><office:body>"
                                 "<office:text><text:p>body</text:p></office:text></office:body>"
                                 "</office:document-content>")
             .Build(),
         "body running head page 3"},
        {"EPUB: the spine's pages in reading order, as HTML",
         ZipBuilder()
             .Add("mimetype", "application/epub+zip", ZipBuilder::Method::Stored)
             .Add("META-INF/container.xml",
                  "<container><rootfiles><rootfile full-path=\"OEBPS/book.opf\"/></rootfiles></container>")
             .Add("OEBPS/book.opf", "<package><manifest><item id=\"b\" href=\"b.xhtml\"/><item id=\"a\" "
                                    "href=\"text/a.xhtml\"/></manifest><spine><itemref idref=\"a\"/><itemref "
                                    "idref=\"b\"/></spine></package>")
             .Add("OEBPS/b.xhtml", "<html><body><p>second&nbsp;page</p></body></html>")
             .Add("OEBPS/text/a.xhtml", "<html><head><title>T</title></head><body><p>first</p></body></html>")
             .Build(),
         "T first second page"},
    };
    for (const PackageRow& row : rows) {
        SCOPED_TRACE(row.what);
        const FileText file = Extract(row.zip);
        EXPECT_TRUE(file.hasText);
        EXPECT_FALSE(file.cut);
        EXPECT_EQ(Utf8(file.text), row.text);
    }
}

TEST(FileText, HostilePackagesStayBoundedAndSaySo)
{
    // A zip bomb: 64 MiB of zeros in a few kilobytes, past the 8 MiB a part may inflate to.
    const std::string bomb = ZipBuilder().Add("word/document.xml", std::string(64 << 20, '\0')).Build();
    const FileText bombText = Extract(bomb);
    EXPECT_TRUE(bombText.hasText);
    EXPECT_TRUE(bombText.cut);
    EXPECT_EQ(Utf8(bombText.text), "");

    // A part that declares 10 bytes and inflates to more is refused: no text, not cut.
    const uint32_t small = 10;
    const std::string liar =
        ZipBuilder().Add("word/document.xml", kWordBody, ZipBuilder::Method::Deflated, &small).Build();
    EXPECT_EQ(Utf8(Extract(liar).text), "");

    // A part around the body past its cap is cut too; the body before it is still searched.
    const FileText bombedNotes = Extract(ZipBuilder()
                                             .Add("word/document.xml", kWordBody)
                                             .Add("word/footnotes.xml", std::string(64 << 20, '\0'))
                                             .Build());
    EXPECT_TRUE(bombedNotes.cut);
    EXPECT_EQ(Utf8(bombedNotes.text), "Quarterly report caf\xC3\xA9 & more");

    // The text cap cuts a package's text like any other.
    const FileText capped = Extract(ZipBuilder().Add("word/document.xml", kWordBody).Build(), "a.docx", 9);
    EXPECT_EQ(Utf8(capped.text), "Quarterly");
    EXPECT_TRUE(capped.cut);

    // A ZIP that is no document has no text.
    EXPECT_FALSE(Extract(ZipBuilder().Add("readme.txt", "words").Build()).hasText);
    // Broken XML gives what parsed before the break.
    const FileText broken = Extract(ZipBuilder().Add("word/document.xml", "<w:document><w:p><w:t>kept</w:t>").Build());
    EXPECT_EQ(Utf8(broken.text), "kept");
}

TEST(FileText, PlainTextAcrossTheExtractorsReadBoundary)
{
    // The word straddles the first 64 KiB read.
    std::string text(65536 - 4, 'x');
    text += " boundaryword tail";
    const FileText file = Extract(text, "notes.txt");
    EXPECT_TRUE(file.hasText);
    EXPECT_EQ(Utf8(file.text).substr(65536 - 4 + 1), "boundaryword tail");
    EXPECT_FALSE(Extract(std::string("\x7F"
                                     "ELF\0\0",
                                     6))
                     .hasText);
}

// Keeps what it is handed; says it needs no more once it holds until (when given).
class CollectingReader final : public ContentTextReader
{
public:
    explicit CollectingReader(const char* until = nullptr) : m_until(until) {}

    bool Take(const KXCHAR* units, size_t size) override
    {
        text.append(units, size);
        ++pieces;
        return m_until == nullptr || Utf8(text).find(m_until) == std::string::npos;
    }

    KXString text;
    size_t pieces = 0;

private:
    const char* m_until;
};

TEST(FileText, AReaderTakesTheTextInPiecesAndAFileSearchedToItsAnswerIsNotCut)
{
    std::string plain;
    while (plain.size() < 300000) plain += "alpha beta\r\ngamma ";
    const std::string package = ZipBuilder().Add("word/document.xml", kWordBody).Build();
    for (const auto& [bytes, name] : {std::pair{plain, "notes.txt"}, std::pair{package, "report.docx"}}) {
        SCOPED_TRACE(name);
        const FileText whole = Extract(bytes, name, 100000);
        CollectingReader all;
        MemoryByteSource source(bytes.data(), bytes.size());
        const FileText read = ExtractFileText(source, NameText(name), 100000, &all);
        EXPECT_EQ(whole.text, all.text);
        EXPECT_TRUE(read.text.empty());
        EXPECT_EQ(whole.cut, read.cut);
        EXPECT_FALSE(read.answered);
    }
    // Past the cap, but the answer came first: the reading stops there and nothing is said to be cut.
    CollectingReader early("gamma");
    MemoryByteSource source(plain.data(), plain.size());
    const FileText stopped = ExtractFileText(source, NameText("notes.txt"), 100000, &early);
    EXPECT_TRUE(stopped.answered);
    EXPECT_FALSE(stopped.cut);
    EXPECT_EQ(1u, early.pieces);
    EXPECT_LT(early.text.size(), 100000u);

    // An answer in the body leaves the parts around it unread: a footnotes bomb behind it is not cut.
    const std::string bombedNotes =
        ZipBuilder().Add("word/document.xml", kWordBody).Add("word/footnotes.xml", std::string(64 << 20, '\0')).Build();
    CollectingReader inBody("report");
    MemoryByteSource notesSource(bombedNotes.data(), bombedNotes.size());
    const FileText answered = ExtractFileText(notesSource, NameText("a.docx"), 100000, &inBody);
    EXPECT_TRUE(answered.answered);
    EXPECT_FALSE(answered.cut);
}

} // namespace
