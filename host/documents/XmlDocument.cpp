/*
 * Parses XML with pugixml in the text's own buffer and finds elements and attributes by names
 * compared without their prefix. A lookup that matches nothing gives an empty handle, which
 * pugixml lets callers query like a real one, so lookups can be chained and checked once or not at
 * all.
 */
#include "XmlDocument.h"
#include <cstring>

namespace {

// pugixml's defaults without parse_doctype (no DOCTYPE node is kept), with
// the character references and the five entities XML predefines; any other
// entity reference stays as written.
constexpr unsigned kParseOptions =
    pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_wconv_attribute;

bool IsSpace(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

bool LoadXml(pugi::xml_document& doc, std::string& text)
{
    // Parsing writes into the buffer, resolving escapes and ending names in place, so the text is
    // no longer the original XML afterwards, even when parsing fails.
    return doc.load_buffer_inplace(text.data(), text.size(), kParseOptions, pugi::encoding_auto).status ==
           pugi::status_ok;
}

std::string_view LocalName(const char* name) noexcept
{
    // The view points into name itself, so it is valid only as long as the node's name is.
    const char* colon = std::strrchr(name, ':');
    return colon == nullptr ? std::string_view(name) : std::string_view(colon + 1);
}

pugi::xml_node ChildByLocalName(pugi::xml_node parent, std::string_view localName) noexcept
{
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && LocalName(child.name()) == localName) return child;
    }
    return pugi::xml_node();
}

pugi::xml_node DescendantByLocalName(pugi::xml_node root, std::string_view localName)
{
    // Iterative: a hostile file nests as deep as it likes.
    return root.find_node(
        [&](pugi::xml_node node) { return node.type() == pugi::node_element && LocalName(node.name()) == localName; });
}

pugi::xml_attribute AttributeByLocalName(pugi::xml_node node, std::string_view localName) noexcept
{
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        if (LocalName(attribute.name()) == localName) return attribute;
    }
    return pugi::xml_attribute();
}

std::string ElementText(pugi::xml_node element)
{
    std::string text;
    // Only direct children count: for x, a child element holding y, and then z, the result is
    // "xz".
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    }
    size_t first = 0;
    while (first < text.size() && IsSpace(text[first])) ++first;
    size_t last = text.size();
    while (last > first && IsSpace(text[last - 1])) --last;
    return text.substr(first, last - first);
}
