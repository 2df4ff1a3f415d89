/*
 * Tells the kind of a ZIP package by its members and reads its metadata parts into the fields.
 * ReadPackageProperties opens the archive and picks one of three readers; each loads its XML parts
 * through LoadPart, then offers element texts, matched by local name, in order of preference.
 * Since Offer keeps the first value found, moving a call can change which source wins.
 */
#include "PackageProperties.h"
#include <cstdlib>
#include <string_view>
#include "XmlDocument.h"
#include "ZipArchive.h"

namespace {

// The callers declare text before doc: doc points into text after parsing, so text must stay
// unchanged and outlive it. A missing member, an unreadable one and malformed XML all give false.
bool LoadPart(ZipArchive& archive, std::string_view name, std::string& text, pugi::xml_document& doc)
{
    const ZipMember* member = archive.Find(name);
    return member != nullptr && archive.Read(*member, kLargestPackagePart, &text) == ZipMemberRead::Read &&
           LoadXml(doc, text);
}

FieldValues TextsOf(pugi::xml_node parent, std::string_view localName)
{
    FieldValues values;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && LocalName(child.name()) == localName)
            values.push_back(ElementText(child));
    }
    return values;
}

std::string TextOf(pugi::xml_node parent, std::string_view localName)
{
    return ElementText(ChildByLocalName(parent, localName));
}

// Text that does not start with a number gives 0, which the fields take as not known, and so does
// a number past 32 bits: "12 pages" gives 12, "4294967296" gives 0.
uint32_t NumberOf(const std::string& text) noexcept
{
    const unsigned long long number = std::strtoull(text.c_str(), nullptr, 10);
    return number > UINT32_MAX ? 0 : static_cast<uint32_t>(number);
}

// The Dublin Core elements the three formats share, under parent.
void ReadDublinCore(pugi::xml_node parent, DocumentFields& fields)
{
    Offer(fields.title, TextsOf(parent, "title"));
    Offer(fields.creator, TextsOf(parent, "creator"));
    Offer(fields.comment, TextsOf(parent, "description"));
    Offer(fields.copyright, TextsOf(parent, "rights"));
}

bool ReadOfficeOpenXml(ZipArchive& archive, DocumentFields& fields)
{
    std::string coreText;
    pugi::xml_document core;
    const bool hasCore = LoadPart(archive, "docProps/core.xml", coreText, core);
    if (hasCore) {
        const pugi::xml_node properties = core.document_element();
        ReadDublinCore(properties, fields);
        Offer(fields.summary, TextOf(properties, "subject"));
        Offer(fields.keywords, TextOf(properties, "keywords"));
        Offer(fields.date, TextOf(properties, "created"));
    }
    std::string appText;
    pugi::xml_document app;
    const bool hasApp = LoadPart(archive, "docProps/app.xml", appText, app);
    if (hasApp) {
        const pugi::xml_node properties = app.document_element();
        // A presentation's pages are its slides.
        Offer(fields.pageCount, NumberOf(TextOf(properties, "Pages")));
        // Counts only when Pages was absent or 0, as Offer fills a number only while it is 0.
        Offer(fields.pageCount, NumberOf(TextOf(properties, "Slides")));
        Offer(fields.wordCount, NumberOf(TextOf(properties, "Words")));
    }
    return hasCore || hasApp;
}

bool ReadOpenDocument(ZipArchive& archive, DocumentFields& fields)
{
    std::string text;
    pugi::xml_document doc;
    if (!LoadPart(archive, "meta.xml", text, doc)) return false;
    // If the root has no such child, this is an empty node: the lookups below then find nothing,
    // and the result is still true.
    const pugi::xml_node meta = ChildByLocalName(doc.document_element(), "meta");
    ReadDublinCore(meta, fields);
    // Comes after the creator elements, so it is used only when none of them held text.
    Offer(fields.creator, TextsOf(meta, "initial-creator"));
    Offer(fields.summary, TextOf(meta, "subject"));
    Offer(fields.keywords, TextsOf(meta, "keyword"));
    Offer(fields.date, TextOf(meta, "creation-date"));
    const pugi::xml_node statistics = ChildByLocalName(meta, "document-statistic");
    Offer(fields.pageCount, NumberOf(AttributeByLocalName(statistics, "page-count").value()));
    Offer(fields.wordCount, NumberOf(AttributeByLocalName(statistics, "word-count").value()));
    return true;
}

bool ReadEpub(ZipArchive& archive, DocumentFields& fields)
{
    std::string containerText;
    pugi::xml_document container;
    if (!LoadPart(archive, "META-INF/container.xml", containerText, container)) return false;
    const pugi::xml_node rootFile = DescendantByLocalName(container.document_element(), "rootfile");
    std::string text;
    pugi::xml_document doc;
    // Without a rootfile the chained calls on empty pugixml handles give an empty path, so no
    // check is needed before this one.
    if (!LoadPart(archive, rootFile.attribute("full-path").value(), text, doc)) return false;
    const pugi::xml_node metadata = ChildByLocalName(doc.document_element(), "metadata");
    ReadDublinCore(metadata, fields);
    Offer(fields.keywords, TextsOf(metadata, "subject"));
    // EPUB 2 marks the publication date among several; EPUB 3 has one.
    for (pugi::xml_node date = ChildByLocalName(metadata, "date"); date; date = date.next_sibling()) {
        if (LocalName(date.name()) != "date") continue;
        const std::string_view event = AttributeByLocalName(date, "event").value();
        // A date without an event attribute gives an empty text here and qualifies. The first date
        // that qualifies ends the search: of a modification date followed by a publication date,
        // the second is taken.
        if (event.empty() || event == "publication" || event == "creation") {
            Offer(fields.date, ElementText(date));
            break;
        }
    }
    return true;
}

// The "mimetype" member that ODF and EPUB store first names the kind.
std::string MimeTypeOf(ZipArchive& archive)
{
    std::string mimeType;
    const ZipMember* member = archive.Find("mimetype");
    // A member over 256 bytes comes back as TooLarge and counts as no type at all.
    if (member == nullptr || archive.Read(*member, 256, &mimeType) != ZipMemberRead::Read) mimeType.clear();
    return Trimmed(std::move(mimeType));
}

} // namespace

bool ReadPackageProperties(ByteSource& source, DocumentFields& fields)
{
    const std::unique_ptr<ZipArchive> archive = ZipArchive::Open(source);
    if (!archive) return false;
    // Tested before the mimetype member, so a package holding both is read as Office Open XML.
    if (archive->Find("[Content_Types].xml") != nullptr) return ReadOfficeOpenXml(*archive, fields);
    const std::string mimeType = MimeTypeOf(*archive);
    if (mimeType == "application/epub+zip") return ReadEpub(*archive, fields);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test: the types ending in "text" and "spreadsheet" both pass.
    if (mimeType.rfind("application/vnd.oasis.opendocument.", 0) == 0) return ReadOpenDocument(*archive, fields);
    return false;
}
