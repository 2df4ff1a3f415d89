// HTML pages and Markdown front matter as editors and site generators write them.
#include <gtest/gtest.h>
#include <string>
#include "ExpectFields.h"
#include "host/documents/TextDocumentProperties.h"

namespace {

struct TextCase
{
    const char* name;
    std::string text;
    // Lets HTML and Markdown cases share one table and one loop; both readers have this signature.
    bool (*read)(ByteSource&, DocumentFields&);
    bool isDocument;
    FieldValues title, creator, keywords;
    std::string date;
};

TEST(TextDocuments, ReadTheirHeadOnly)
{
    // In the HTML title, &amp; becomes an ampersand and &#8211; the UTF-8 bytes E2 80 93, while
    // &eacute; stays as written and the outer whitespace goes. The meta tags mix upper case,
    // single quotes and no quotes, and the title and author in the body must not replace those of
    // the head. The Markdown cases cover inline and indented lists, CRLF line ends, and "..." as
    // the closing line.
    const TextCase cases[] = {
        {"html",
         "\xEF\xBB\xBF<!DOCTYPE html>\n<html lang=en><head><meta charset=\"utf-8\">\n"
         "<title>\n  Caf&eacute; &amp; Bar &#8211; Menu\n</title>\n"
         "<META NAME=\"Author\" CONTENT='Ana Ruiz'><meta name=keywords content=\"menu, prices\"></head>"
         "<body><title>not this</title><meta name=author content=nobody></body></html>",
         &ReadHtmlProperties,
         true,
         {"Caf&eacute; & Bar \xE2\x80\x93 Menu"},
         {"Ana Ruiz"},
         {"menu, prices"},
         ""},
        {"html without a head", "<p>just a paragraph</p>", &ReadHtmlProperties, false, {}, {}, {}, ""},
        {"markdown",
         "---\ntitle: \"Trip Notes\"\nauthor: [Jo Park, Lee Kim]\ndate: 2022-09-03\ntags:\n  - travel\n"
         "  - 'japan'\n---\n# Trip Notes\ntitle: not this\n",
         &ReadMarkdownProperties,
         true,
         {"Trip Notes"},
         {"Jo Park", "Lee Kim"},
         {"travel", "japan"},
         "2022-09-03"},
        {"markdown with inline keywords",
         "---\r\nkeywords: [a, b]\r\n...\r\n",
         &ReadMarkdownProperties,
         true,
         {},
         {},
         {"a", "b"},
         ""},
        {"markdown without front matter", "# Title\n\ntext\n", &ReadMarkdownProperties, false, {}, {}, {}, ""},
        {"front matter never closed", "---\ntitle: x\n", &ReadMarkdownProperties, false, {"x"}, {}, {}, ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryByteSource source(c.text.data(), c.text.size());
        DocumentFields fields;
        EXPECT_EQ(c.read(source, fields), c.isDocument);
        // Only the return value counts for a refused text. Front matter that is never closed may
        // already have yielded its title, and that is not compared.
        if (!c.isDocument) continue;
        DocumentFields expected;
        expected.title = c.title;
        expected.creator = c.creator;
        expected.keywords = c.keywords;
        expected.date = c.date;
        ExpectFields(fields, expected);
    }
}

} // namespace
