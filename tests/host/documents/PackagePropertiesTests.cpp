// The properties of OOXML, OpenDocument and EPUB packages, one package per
// format and field source, built here as their writers lay them out.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "ExpectFields.h"
#include "ZipBuilder.h"
#include "host/documents/PackageProperties.h"

namespace {

// Core part shared by the docx and pptx cases. The expected values map dc:subject to the summary
// and dc:description to the comment, keep "invoice; 2023" as one keyword string without splitting
// at the semicolon, and take the date exactly as written.
const char kCore[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<dc:title>Quarterly Invoice</dc:title><dc:subject>Billing</dc:subject><dc:creator>Ada Holm</dc:creator>
<cp:keywords>invoice; 2023</cp:keywords><dc:description>Sent in June</dc:description>
<dcterms:created xsi:type="dcterms:W3CDTF">2023-06-14T10:20:30Z</dcterms:created></cp:coreProperties>)";

const char kWordApp[] =
    R"(<?xml version="1.0"?><Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"><Pages>3</Pages><Words>512</Words></Properties>)";
// Has Slides but no Pages, so the expected page count of 12 can only come from the slide count.
const char kSlidesApp[] = R"(<Properties><Slides>12</Slides><Words>80</Words></Properties>)";

// There is no dc:creator here, so the creator must come from meta:initial-creator. The three
// keywords are separate elements and must stay separate and in order, while the page and word
// counts are attributes and not element text. The nine fraction digits of the date must survive
// unchanged.
const char kOdfMeta[] =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" xmlns:dc="http://purl.org/dc/elements/1.1/" office:version="1.3">
<office:meta><meta:initial-creator>Ben Okafor</meta:initial-creator><dc:title>Garden Plan</dc:title>
<dc:subject>Spring</dc:subject><dc:description>Beds and paths</dc:description>
<meta:keyword>garden</meta:keyword><meta:keyword>tomatoes</meta:keyword><meta:keyword>plan</meta:keyword>
<meta:creation-date>2022-03-01T08:15:00.123456789</meta:creation-date>
<meta:document-statistic meta:page-count="2" meta:word-count="340"/></office:meta></office:document-meta>)";

// The full-path must match the name under which the EPUB case adds kOpf, since that is how the
// package document is found.
const char kContainer[] =
    R"(<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles></container>)";
// The modification date stands before the publication date, so a reader that took the first
// dc:date would return 2020-01-01 instead of 2019. The subjects are expected as keywords, which
// leaves the summary empty, unlike in the other formats.
const char kOpf[] =
    R"(<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="2.0"><metadata xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:opf="http://www.idpf.org/2007/opf">
<dc:title>The Long Road</dc:title><dc:creator opf:role="aut">C. Varga</dc:creator><dc:creator opf:role="aut">D. Lind</dc:creator>
<dc:subject>Travel</dc:subject><dc:subject>Memoir</dc:subject><dc:date opf:event="modification">2020-01-01</dc:date><dc:date opf:event="publication">2019</dc:date>
<dc:rights>Public domain</dc:rights><dc:description>Across the steppe</dc:description></metadata></package>)";

// Packs the fixed core part with the given app part, so the docx and pptx cases differ only in
// their counts.
std::string Ooxml(const char* app)
{
    return ZipBuilder()
        .Add("[Content_Types].xml", "<Types/>")
        .Add("docProps/core.xml", kCore)
        .Add("docProps/app.xml", app)
        .Build();
}

struct PackageCase
{
    const char* name;
    std::string package;
    DocumentFields expected;
};

DocumentFields Expect(FieldValues title, FieldValues creator, FieldValues summary, FieldValues keywords,
                      FieldValues comment, FieldValues copyright, std::string date, uint32_t pages, uint32_t words)
{
    DocumentFields fields;
    fields.title = title;
    fields.creator = creator;
    fields.summary = summary;
    fields.keywords = keywords;
    fields.comment = comment;
    fields.copyright = copyright;
    fields.date = date;
    fields.pageCount = pages;
    fields.wordCount = words;
    return fields;
}

TEST(PackageProperties, ReadsEachFormatsFields)
{
    const PackageCase cases[] = {
        {"docx", Ooxml(kWordApp),
         Expect({"Quarterly Invoice"}, {"Ada Holm"}, {"Billing"}, {"invoice; 2023"}, {"Sent in June"}, {},
                "2023-06-14T10:20:30Z", 3, 512)},
        {"pptx: slides are pages", Ooxml(kSlidesApp),
         Expect({"Quarterly Invoice"}, {"Ada Holm"}, {"Billing"}, {"invoice; 2023"}, {"Sent in June"}, {},
                "2023-06-14T10:20:30Z", 12, 80)},
        {"odt: every keyword, the initial creator without a creator",
         ZipBuilder()
             .Add("mimetype", "application/vnd.oasis.opendocument.text", ZipBuilder::Method::Stored)
             .Add("meta.xml", kOdfMeta)
             .Build(),
         Expect({"Garden Plan"}, {"Ben Okafor"}, {"Spring"}, {"garden", "tomatoes", "plan"}, {"Beds and paths"}, {},
                "2022-03-01T08:15:00.123456789", 2, 340)},
        {"epub: every creator and subject, the publication date",
         ZipBuilder()
             .Add("mimetype", "application/epub+zip", ZipBuilder::Method::Stored)
             .Add("META-INF/container.xml", kContainer)
             .Add("OEBPS/content.opf", kOpf)
             .Build(),
         Expect({"The Long Road"}, {"C. Varga", "D. Lind"}, {}, {"Travel", "Memoir"}, {"Across the steppe"},
                {"Public domain"}, "2019", 0, 0)},
    };
    // Taken by reference, so the package bytes handed to the source stay alive in the array for
    // the whole read.
    for (const PackageCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryByteSource source(c.package.data(), c.package.size());
        DocumentFields fields;
        // Fatal on purpose of the check that follows: comparing fields after a refused read would
        // only add noise. It also ends the test, so later cases do not run.
        ASSERT_TRUE(ReadPackageProperties(source, fields));
        ExpectFields(fields, c.expected);
    }
}

TEST(PackageProperties, RefusesOtherArchivesAndBrokenParts)
{
    // In order: a valid archive with no document parts, an EPUB whose container XML is never
    // closed, an OpenDocument type without its meta.xml, and bytes that are no archive.
    const std::string packages[] = {
        ZipBuilder().Add("readme.txt", "hello").Build(),
        ZipBuilder().Add("mimetype", "application/epub+zip").Add("META-INF/container.xml", "<container>").Build(),
        ZipBuilder().Add("mimetype", "application/vnd.oasis.opendocument.text").Build(),
        "not a zip at all",
    };
    for (const std::string& package : packages) {
        MemoryByteSource source(package.data(), package.size());
        DocumentFields fields;
        EXPECT_FALSE(ReadPackageProperties(source, fields));
        // A refusal must also leave the fields empty, so no half-read values reach the caller.
        EXPECT_TRUE(fields.Empty());
    }
}

} // namespace
