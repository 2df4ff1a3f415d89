// Content search through kxsearch.exe: each format's words found (those
// around a document's body too), folded as every text is, binaries and media
// passed over, the bare word left to the tags, and a file cut at
// --content-cap counted on standard error.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "KxSearchFixture.h"
#include "KxSearchProcess.h"
#include "OutputStream.h"
#include "../content/PdfBuilder.h"
#include "../documents/ZipBuilder.h"

namespace fs = std::filesystem;

namespace {

const fs::path& ContentFolder()
{
    static const fs::path folder = [] {
        const fs::path made = LibraryCopy().parent_path() / L"content";
        fs::create_directories(made);
        const auto write = [&](const wchar_t* name, const std::string& bytes) {
            std::ofstream(made / name, std::ios::binary) << bytes;
        };
        write(L"notes.txt", "The quarterly report\r\nis due on Friday\n");
        write(L"README", "a plain file without an extension: Zebra crossing\n");
        write(L"page.html", "<html><body><p>Caf&eacute; <b>me</b>nu</p><script>hidden()</script></body></html>");
        write(L"doc.md", "# Heading\n\nSome **bold** words and a [link](http://example.invalid/target)\n");
        write(L"letter.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard Dear \\b reader\\b0 ,\\par na\\'efve}");
        write(L"wide.txt", std::string("\xFF\xFE"
                                       "w\0i\0d\0e\0 \0t\0e\0x\0t\0",
                                       20));
        write(L"blob.bin", std::string("\x7F"
                                       "ELF\0\0\0 zebra",
                                       13));
        write(L"big.txt", std::string(300, 'a') + " latemarker\n");
        write(L"list.csv", "alpha; omega\n");
        write(L"report.docx",
              ZipBuilder()
                  .Add("word/document.xml", "<w:document xmlns:w=\"w\"><w:body><w:p><w:r><w:t>Quarterly "
                                            "fig</w:t></w:r><w:r><w:t>ures</w:t></w:r></w:p></w:body></w:document>")
                  .Build());
        write(L"notes.docx",
              ZipBuilder()
                  .Add("word/document.xml", "<w:document xmlns:w=\"w\"><w:body><w:p><w:r><w:t>Body"
                                            "</w:t></w:r></w:p></w:body></w:document>")
                  .Add("word/footnotes.xml", "<w:footnotes xmlns:w=\"w\"><w:footnote><w:p><w:r><w:t>Cited "
                                             "source</w:t></w:r></w:p></w:footnote></w:footnotes>")
                  .Build());
        // As streaming writers make it: inline strings and no shared strings.
        write(L"streamed.xlsx",
              ZipBuilder()
                  .Add("xl/workbook.xml", "<workbook/>")
                  .Add("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>Invoice "
                                                   "total</t></is></c><c><v>1234.5</v></c></row></sheetData>"
                                                   "</worksheet>")
                  .Build());
        write(L"sheet.ods",
              ZipBuilder()
                  .Add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", ZipBuilder::Method::Stored)
                  .Add("content.xml", "<d xmlns:office=\"o\" xmlns:text=\"t\"><office:body><text:p>"
                                      "ledger&amp;total</text:p></office:body></d>")
                  .Build());
        write(L"book.epub",
              ZipBuilder()
                  .Add("META-INF/container.xml", "<container><rootfiles><rootfile full-path=\"c.opf\"/></rootfiles>"
                                                 "</container>")
                  .Add("c.opf", "<package><manifest><item id=\"p\" href=\"p.xhtml\"/></manifest><spine><itemref "
                                "idref=\"p\"/></spine></package>")
                  .Add("p.xhtml", "<html><body><p>Chapter&nbsp;one</p></body></html>")
                  .Build());
        // Its page named as a URL relative to the package file: escaped, up a folder, with a fragment.
        write(L"nested.epub",
              ZipBuilder()
                  .Add("META-INF/container.xml", "<container><rootfiles><rootfile full-path=\"OEBPS/c.opf\"/>"
                                                 "</rootfiles></container>")
                  .Add("OEBPS/c.opf", "<package><manifest><item id=\"p\" href=\"../Text/Chapter%201.xhtml#top\"/>"
                                      "</manifest><spine><itemref idref=\"p\"/></spine></package>")
                  .Add("Text/Chapter 1.xhtml", "<html><body><p>Second volume</p></body></html>")
                  .Build());
        PdfBuilder pdf;
        const int font = pdf.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        pdf.AddPage("BT /F1 12 Tf 72 700 Td (Annual ) Tj (summary) Tj ET", "/F1 " + std::to_string(font) + " 0 R");
        write(L"report.pdf", pdf.Build());
        fs::copy_file(LibraryCopy() / L"Rock" / L"Copper Sky.ogg", made / L"song.ogg",
                      fs::copy_options::overwrite_existing);
        return made;
    }();
    return folder;
}

// Files built to exhaust a reader: a search of them must end, bounded, and say what it left.
const fs::path& HostileFolder()
{
    static const fs::path folder = [] {
        const fs::path made = LibraryCopy().parent_path() / L"content-hostile";
        fs::create_directories(made);
        std::ofstream(made / L"bomb.docx", std::ios::binary)
            << ZipBuilder().Add("word/document.xml", std::string(64 << 20, ' ')).Build();
        // A scanned page (an image, no text) and a page whose content stream is junk.
        PdfBuilder scan;
        scan.AddPage("q 612 0 0 792 0 0 cm /Im1 Do Q", "");
        std::ofstream(made / L"scan.pdf", std::ios::binary) << scan.Build();
        PdfBuilder junk;
        std::string bytes;
        for (int i = 0; i < 20000; ++i) bytes += static_cast<char>((i * 7919) % 251);
        junk.AddPage(bytes, "");
        std::ofstream(made / L"junk.pdf", std::ios::binary) << junk.Build();
        // A PDF that does not open: no cross-reference table, which is not rebuilt.
        std::ofstream(made / L"broken.pdf", std::ios::binary) << "%PDF-1.4\nno objects at all\n";
        return made;
    }();
    return folder;
}

std::vector<std::wstring> Names(const KxSearchRun& run)
{
    std::vector<std::wstring> names;
    for (const std::wstring& line : run.OutLines()) names.push_back(fs::path(line).filename().wstring());
    std::sort(names.begin(), names.end());
    return names;
}

struct ContentRow
{
    const char* what;
    std::vector<std::wstring> args; // before the folder
    int exitCode;
    std::vector<std::wstring> names;
    const wchar_t* errHas; // null: standard error is empty
    bool hostile = false;  // searches HostileFolder()
};

const ContentRow kRows[] = {
    {"plain text, across a line break", {L"content contains \"report is due\""}, 0, {L"notes.txt"}, nullptr},
    {"a text file without an extension, folded; not a binary", {L"content contains ZEBRA"}, 0, {L"README"}, nullptr},
    {"HTML as its text: entities and inline tags",
     {L"content contains \"caf\u00e9 menu\""},
     0,
     {L"page.html"},
     nullptr},
    {"HTML's scripts are no text", {L"content contains hidden"}, 1, {}, nullptr},
    {"Markdown as its text", {L"content contains \"some bold words and a link\""}, 0, {L"doc.md"}, nullptr},
    {"RTF's text runs", {L"content contains \"dear reader, na\u00efve\""}, 0, {L"letter.rtf"}, nullptr},
    {"UTF-16 with a byte order mark", {L"content contains \"wide text\""}, 0, {L"wide.txt"}, nullptr},
    {"DOCX: the body, runs joined", {L"content contains \"quarterly figures\""}, 0, {L"report.docx"}, nullptr},
    {"DOCX: a footnote", {L"content contains \"cited source\""}, 0, {L"notes.docx"}, nullptr},
    {"XLSX: a sheet's inline string and a number it shows",
     {L"content contains \"invoice total 1234.5\""},
     0,
     {L"streamed.xlsx"},
     nullptr},
    {"ODS: content.xml", {L"content contains ledger&total"}, 0, {L"sheet.ods"}, nullptr},
    {"EPUB: the spine's pages", {L"content contains \"chapter one\""}, 0, {L"book.epub"}, nullptr},
    {"EPUB: a page's href resolved as a URL", {L"content contains \"second volume\""}, 0, {L"nested.epub"}, nullptr},
    {"a zip bomb is cut, not read, and said",
     {L"content contains zzz-nothing"},
     1,
     {},
     L"kxsearch: 1 file holds more text than",
     true},
    {"PDF: strings through the font", {L"content contains \"annual summary\""}, 0, {L"report.pdf"}, nullptr},
    {"PDFs without text, scanned or junk, are said",
     {L"content contains zzz-nothing"},
     1,
     {},
     L"kxsearch: 2 PDFs have pages without text to search",
     true},
    {"a PDF that does not open is said",
     {L"content contains zzz-nothing"},
     1,
     {},
     L"kxsearch: 1 PDF does not open",
     true},
    {"a refinement reads the text of the results it keeps",
     {L"-r", L"content contains \"report is due\"", L"name:.txt"},
     0,
     {L"notes.txt"},
     nullptr},
    {"the bare word searches no content", {L"zebra"}, 1, {}, nullptr},
    {"= is the whole text, not one of the values of a tag", {L"content = omega"}, 1, {}, nullptr},
    {"doesNotContain, after a name test",
     {L"content doesNotContain due and name:.txt"},
     0,
     {L"big.txt", L"wide.txt"},
     nullptr},
    {"a word within the default cap", {L"content contains latemarker"}, 0, {L"big.txt"}, nullptr},
    {"a word past the cap, and the count of cut files",
     {L"--content-cap", L"100", L"content contains latemarker"},
     1,
     {},
     L"kxsearch: 1 file holds more text than the 100 characters searched in each"},
    {"a file searched to its match within the cap is not cut",
     {L"--content-cap", L"100", L"content contains aaaa"},
     0,
     {L"big.txt"},
     nullptr},
    {"each cut file named with --trace warning",
     {L"--content-cap", L"100", L"--trace", L"warning", L"content contains nothing-such"},
     1,
     {},
     L"big.txt' is searched only up to its first 100 characters"},
    {"a cap that is no size",
     {L"--content-cap", L"lots", L"content contains x"},
     2,
     {},
     L"--content-cap expects a size from 1 to 64MiB"},
};

TEST(ContentEndToEnd, EachFormatAnswersItsWordsAndSaysWhatItCut)
{
    for (const ContentRow& row : kRows) {
        SCOPED_TRACE(row.what);
        std::vector<std::wstring> args{L"--unix-paths", L"-f",
                                       LinuxPathOf(row.hostile ? HostileFolder() : ContentFolder())};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const KxSearchRun run = RunKxSearch(args);
        EXPECT_EQ(row.exitCode, run.exitCode) << ToUtf8(run.err);
        EXPECT_EQ(row.names, Names(run)) << ToUtf8(run.out);
        if (row.errHas == nullptr) EXPECT_EQ(L"", run.err);
        else EXPECT_NE(std::wstring::npos, run.err.find(row.errHas)) << ToUtf8(run.err);
    }
}

} // namespace
