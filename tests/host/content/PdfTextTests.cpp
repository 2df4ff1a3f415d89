// The text of PDF pages: strings through a font's ToUnicode map (one- and
// two-byte codes), a simple font without one as Windows-1252, a composite
// font without one skipped with its page unread, a page without text (a
// scan), content that is junk, and the page cap.
#include <gtest/gtest.h>
#include <zlib.h>
#include <string>
#include "PdfBuilder.h"
#include "Utf8Text.h"
#include "host/pdf/PdfText.h"

namespace {

struct Read
{
    PdfTextRead pdf;
    std::string text;
};

Read ReadText(const std::string& bytes, size_t cap = 1 << 20)
{
    MemoryByteSource source(bytes.data(), bytes.size());
    ContentTextSink sink(cap);
    Read read;
    read.pdf = ReadPdfText(source, sink);
    read.text = Utf8(sink.TakeText());
    return read;
}

const char kTwoByteMap[] = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange "
                           "<0000> <FFFF> endcodespacerange 2 beginbfchar <0001> <0048> <0002> <0069> endbfchar "
                           "1 beginbfrange <0010> <0012> <0061> endbfrange endcmap end end";

TEST(PdfText, PagesGiveTheTextTheirFontsMap)
{
    PdfBuilder pdf;
    const int helvetica = pdf.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    const int map = pdf.Add(PdfBuilder::Stream("", kTwoByteMap));
    const int mapped = pdf.Add("<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H /ToUnicode " +
                               std::to_string(map) + " 0 R >>");
    const int unmapped = pdf.Add("<< /Type /Font /Subtype /Type0 /BaseFont /Y /Encoding /Identity-H >>");
    const std::string fonts = "/F1 " + std::to_string(helvetica) + " 0 R /F2 " + std::to_string(mapped) + " 0 R /F3 " +
                              std::to_string(unmapped) + " 0 R";
    pdf.AddPage("BT /F1 12 Tf 72 700 Td (Quarterly ) Tj [(re) -20 (port)] TJ 0 -14 Td (next line) Tj ET", fonts);
    pdf.AddPage("BT /F2 12 Tf <00010002> Tj T* [<0010>-500<00110012>] TJ ET", fonts);
    pdf.AddPage("BT /F3 12 Tf <00050006> Tj ET", fonts);
    pdf.AddPage("q 612 0 0 792 0 0 cm /Im1 Do Q", fonts);
    pdf.AddPage("BT /F1 12 Tf (kept) Tj ET ) ] >> junk (unclosed", fonts);
    const Read read = ReadText(pdf.Build());
    EXPECT_TRUE(read.pdf.pdf);
    EXPECT_EQ(read.pdf.pages, 5u);
    // The composite font without a map and the scanned page.
    EXPECT_EQ(read.pdf.unreadPages, 2u);
    EXPECT_EQ(read.text, "Quarterly report next line Hi a bc kept");
}

TEST(PdfText, JunkAndBrokenFilesEndWithoutText)
{
    EXPECT_FALSE(ReadText("%PDF-1.4\nnothing but junk\n").pdf.pdf);
    EXPECT_FALSE(ReadText("not a pdf").pdf.pdf);
    PdfBuilder pdf;
    const int font = pdf.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    std::string junk;
    for (int i = 0; i < 20000; ++i) junk += static_cast<char>((i * 7919) % 251);
    pdf.AddPage(junk, "/F1 " + std::to_string(font) + " 0 R");
    const Read read = ReadText(pdf.Build());
    EXPECT_TRUE(read.pdf.pdf);
    EXPECT_EQ(read.pdf.pages, 1u);
}

TEST(PdfText, AContentStreamThatInflatesPastItsCapIsCutNotRead)
{
    const std::string zeros(kLargestPageContent + 1024, ' ');
    uLongf packedSize = compressBound(static_cast<uLong>(zeros.size()));
    std::string packed(packedSize, '\0');
    ASSERT_EQ(Z_OK, compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize,
                              reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uLong>(zeros.size()), 9));
    packed.resize(packedSize);
    PdfBuilder pdf;
    const int font = pdf.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.AddPage(packed, "/F1 " + std::to_string(font) + " 0 R", "/Filter /FlateDecode");
    const Read read = ReadText(pdf.Build());
    EXPECT_TRUE(read.pdf.pdf);
    EXPECT_TRUE(read.pdf.pagesCut);
    EXPECT_EQ(read.text, "");
}

TEST(PdfText, TheTextCapStopsThePages)
{
    PdfBuilder pdf;
    const int font = pdf.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int i = 0; i < 3; ++i) pdf.AddPage("BT /F1 12 Tf (page words) Tj ET", "/F1 " + std::to_string(font) + " 0 R");
    const Read read = ReadText(pdf.Build(), 10);
    EXPECT_EQ(read.text, "page words");
    EXPECT_LE(read.pdf.pages, 2u);
}

} // namespace
