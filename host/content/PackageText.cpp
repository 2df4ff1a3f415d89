#include "PackageText.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>
#include "MarkupText.h"
#include "TextDecoding.h"
#include "host/documents/XmlDocument.h"
#include "host/documents/ZipArchive.h"

namespace {

// Which elements of a part hold text, and which separate words. An empty
// list of text elements takes every text of the part.
struct XmlTextRules
{
    std::vector<std::string_view> text;
    std::vector<std::string_view> breaks;
    // An element (never one of text) whose whole subtree holds no text of the document.
    bool (*skip)(pugi::xml_node element) = nullptr;
};

// A shared-string cell's value is an index into xl/sharedStrings.xml, read on its own.
bool IsSharedStringCell(pugi::xml_node element)
{
    return LocalName(element.name()) == "c" && std::string_view(AttributeByLocalName(element, "t").value()) == "s";
}

const XmlTextRules kWordRules{{"t"}, {"p", "tab", "br", "cr", "tc"}};
const XmlTextRules kSharedStringRules{{"t"}, {"si"}};
const XmlTextRules kSlideRules{{"t"}, {"p", "br"}};
// Inline strings (<is><t>) and the cached values of numbers, booleans and formulas (<v>); never a formula.
const XmlTextRules kWorksheetRules{{"t", "v"}, {"c", "row"}, IsSharedStringCell};
const std::vector<std::string_view> kOpenDocumentBreaks{"p", "h", "tab", "s", "line-break", "table-cell", "list-item"};
const XmlTextRules kOpenDocumentRules{{}, kOpenDocumentBreaks};
// Only the headers and footers of the master pages: a slide master's placeholders are no one's text.
const XmlTextRules kOpenDocumentMasterRules{
    {"header", "header-left", "header-first", "footer", "footer-left", "footer-first"}, kOpenDocumentBreaks};

int HexDigit(char c) noexcept
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The member an EPUB manifest's href names: a URL relative to the package file's folder, so its fragment
// is dropped, its %XX escapes decoded ("Chapter%201.xhtml") and its "." and ".." segments resolved.
std::string MemberOfHref(const std::string& folder, std::string_view href)
{
    href = href.substr(0, href.find('#'));
    std::string decoded;
    for (size_t at = 0; at < href.size(); ++at) {
        const int high = at + 2 < href.size() && href[at] == '%' ? HexDigit(href[at + 1]) : -1;
        const int low = high >= 0 ? HexDigit(href[at + 2]) : -1;
        if (low < 0) {
            decoded += href[at];
            continue;
        }
        decoded += static_cast<char>(high * 16 + low);
        at += 2;
    }
    std::vector<std::string> segments;
    const std::string path = folder + decoded;
    for (size_t start = 0; start <= path.size();) {
        const size_t slash = std::min(path.find('/', start), path.size());
        const std::string segment = path.substr(start, slash - start);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string member;
    for (const std::string& segment : segments) member += (member.empty() ? "" : "/") + segment;
    return member;
}

bool IsIn(std::string_view name, const std::vector<std::string_view>& names) noexcept
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

void AddUtf8(const char* text, ContentTextSink& sink)
{
    TextDecoder decoder(TextEncoding::Utf8);
    std::vector<char32_t> decoded;
    decoder.Decode(reinterpret_cast<const uint8_t*>(text), std::strlen(text), decoded);
    decoder.Finish(decoded);
    for (const char32_t c : decoded) sink.Add(c);
}

// Depth first without recursion: a part's nesting is the writer's to choose.
void AddXmlText(pugi::xml_node root, const XmlTextRules& rules, ContentTextSink& sink)
{
    int insideText = 0;
    const auto leave = [&](pugi::xml_node element) {
        const std::string_view name = LocalName(element.name());
        if (IsIn(name, rules.text)) --insideText;
        if (IsIn(name, rules.breaks)) sink.Break();
    };
    pugi::xml_node node = root.first_child();
    while (node && !sink.Done()) {
        const pugi::xml_node_type type = node.type();
        if ((type == pugi::node_pcdata || type == pugi::node_cdata) && (rules.text.empty() || insideText > 0))
            AddUtf8(node.value(), sink);
        if (type == pugi::node_element) {
            const bool skipped = rules.skip != nullptr && rules.skip(node);
            if (!skipped && IsIn(LocalName(node.name()), rules.text)) ++insideText;
            if (!skipped && node.first_child()) {
                node = node.first_child();
                continue;
            }
            leave(node);
        }
        while (node) {
            if (node.next_sibling()) {
                node = node.next_sibling();
                break;
            }
            node = node.parent();
            if (!node || node == root) {
                node = pugi::xml_node();
                break;
            }
            leave(node);
        }
    }
}

class PackageReader
{
public:
    PackageReader(ZipArchive& archive, size_t partCap, ContentTextSink& sink)
        : m_archive(archive), m_partCap(partCap), m_sink(sink)
    {}

    // The part's bytes; false (the text cut when the part is past the cap) when it cannot be had.
    bool ReadPart(const ZipMember& member, std::string& bytes)
    {
        const ZipMemberRead read = m_archive.Read(member, m_partCap, &bytes);
        if (read == ZipMemberRead::TooLarge) m_sink.MarkCut();
        return read == ZipMemberRead::Read;
    }

    void AddXmlPart(const ZipMember& member, const XmlTextRules& rules, const char* rootName = nullptr)
    {
        std::string bytes;
        pugi::xml_document doc;
        if (!ReadPart(member, bytes)) return;
        // A malformed part keeps what parsed before its fault.
        (void)LoadXml(doc, bytes);
        pugi::xml_node root = doc;
        if (rootName != nullptr) root = DescendantByLocalName(doc, rootName);
        if (root) AddXmlText(root, rules, m_sink);
        m_sink.Break();
    }

    void AddHtmlPart(const ZipMember& member)
    {
        std::string bytes;
        if (!ReadPart(member, bytes)) return;
        MarkupText markup(MarkupText::Flavour::Html, m_sink);
        TextDecoder decoder(TextEncoding::Utf8);
        std::vector<char32_t> decoded;
        decoder.Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), decoded);
        decoder.Finish(decoded);
        for (const char32_t c : decoded) {
            if (m_sink.Done()) break;
            markup.Add(c);
        }
        markup.Finish();
        m_sink.Break();
    }

    void AddXmlPartNamed(const char* name, const XmlTextRules& rules, const char* rootName = nullptr)
    {
        if (m_sink.Done()) return;
        if (const ZipMember* member = m_archive.Find(name)) AddXmlPart(*member, rules, rootName);
    }

    // The parts named prefix<number>.xml in their number's order (slide2 before slide10).
    void AddNumberedParts(std::string_view prefix, const XmlTextRules& rules)
    {
        std::vector<std::pair<unsigned long, const ZipMember*>> parts;
        for (const ZipMember& member : m_archive.Members()) {
            const std::string& name = member.name;
            if (name.compare(0, prefix.size(), prefix) != 0 || name.size() < prefix.size() + 5 ||
                name.compare(name.size() - 4, 4, ".xml") != 0 || name.find('/', prefix.size()) != std::string::npos)
                continue;
            parts.emplace_back(std::strtoul(name.c_str() + prefix.size(), nullptr, 10), &member);
        }
        std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& part : parts) {
            if (m_sink.Done()) return;
            AddXmlPart(*part.second, rules);
        }
    }

    bool AddEpubSpine()
    {
        const ZipMember* container = m_archive.Find("META-INF/container.xml");
        std::string containerBytes;
        pugi::xml_document containerDoc;
        if (container == nullptr || !ReadPart(*container, containerBytes) || !LoadXml(containerDoc, containerBytes))
            return false;
        const std::string opfPath =
            AttributeByLocalName(DescendantByLocalName(containerDoc, "rootfile"), "full-path").value();
        const ZipMember* opf = m_archive.Find(opfPath);
        std::string opfBytes;
        pugi::xml_document opfDoc;
        if (opf == nullptr || !ReadPart(*opf, opfBytes) || !LoadXml(opfDoc, opfBytes)) return false;
        const std::string folder = opfPath.substr(0, opfPath.rfind('/') + 1);
        const pugi::xml_node manifest = DescendantByLocalName(opfDoc, "manifest");
        const pugi::xml_node spine = DescendantByLocalName(opfDoc, "spine");
        for (pugi::xml_node item = spine.first_child(); item && !m_sink.Done(); item = item.next_sibling()) {
            if (LocalName(item.name()) != "itemref") continue;
            const std::string_view id = AttributeByLocalName(item, "idref").value();
            for (pugi::xml_node entry = manifest.first_child(); entry; entry = entry.next_sibling()) {
                if (LocalName(entry.name()) != "item" || AttributeByLocalName(entry, "id").value() != id) continue;
                if (const ZipMember* page =
                        m_archive.Find(MemberOfHref(folder, AttributeByLocalName(entry, "href").value())))
                    AddHtmlPart(*page);
                break;
            }
        }
        return true;
    }

private:
    ZipArchive& m_archive;
    size_t m_partCap;
    ContentTextSink& m_sink;
};

} // namespace

bool ReadPackageText(ByteSource& source, size_t partCap, ContentTextSink& sink)
{
    const std::unique_ptr<ZipArchive> archive = ZipArchive::Open(source);
    if (!archive) return false;
    PackageReader reader(*archive, partCap, sink);
    // The body first, then what sits around it, in the order people read it.
    if (const ZipMember* body = archive->Find("word/document.xml")) {
        reader.AddXmlPart(*body, kWordRules);
        reader.AddNumberedParts("word/header", kWordRules);
        reader.AddNumberedParts("word/footer", kWordRules);
        reader.AddXmlPartNamed("word/footnotes.xml", kWordRules);
        reader.AddXmlPartNamed("word/endnotes.xml", kWordRules);
        reader.AddXmlPartNamed("word/comments.xml", kWordRules);
        return true;
    }
    // Streaming writers keep strings inline in the sheets and may write no shared strings.
    if (archive->Find("xl/workbook.xml") != nullptr || archive->Find("xl/sharedStrings.xml") != nullptr) {
        reader.AddXmlPartNamed("xl/sharedStrings.xml", kSharedStringRules);
        reader.AddNumberedParts("xl/worksheets/sheet", kWorksheetRules);
        return true;
    }
    if (archive->Find("ppt/presentation.xml") != nullptr) {
        reader.AddNumberedParts("ppt/slides/slide", kSlideRules);
        reader.AddNumberedParts("ppt/notesSlides/notesSlide", kSlideRules);
        return true;
    }
    if (const ZipMember* content = archive->Find("content.xml")) {
        reader.AddXmlPart(*content, kOpenDocumentRules, "body");
        // Headers and footers live in the master pages of styles.xml.
        reader.AddXmlPartNamed("styles.xml", kOpenDocumentMasterRules, "master-styles");
        return true;
    }
    return reader.AddEpubSpine();
}
