// The text of whole files through ExtractFileText: each document package by
// its parts (a word in the body, a word split across runs, an entity, the
// order of slides and of an EPUB's spine), the bounds on hostile packages (a
// zip bomb, a part past its cap), and plain text across the extractor's own
// read boundary.
#include <gtest/gtest.h>
#include <string>
#include "Utf8Text.h"
#include "../documents/ZipBuilder.h"
#include "host/content/FileText.h"

namespace {

FileText Extract(const std::string& bytes, const char* name = "file", size_t cap = 1 << 20)
{
    MemoryByteSource source(bytes.data(), bytes.size());
    return ExtractFileText(source, KXString(name, name + std::char_traits<char>::length(name)), cap);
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

} // namespace
