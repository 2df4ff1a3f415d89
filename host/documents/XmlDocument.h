// XML as the document and photo readers parse it: pugixml over a text in
// memory, in place, with no DTD read (a DOCTYPE is skipped, so no entity it
// declares is ever expanded: a billion laughs stays a few bytes), and
// elements found by their local name, whatever prefix a writer chose.
// Platform-free.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>
#include <pugixml.hpp>

// Parses text (changed in place and kept by doc); false when it is no
// well-formed XML. May throw std::bad_alloc.
bool LoadXml(pugi::xml_document& doc, std::string& text);

// The name without its namespace prefix: "title" for "dc:title".
std::string_view LocalName(const char* name) noexcept;

// The first child element of parent with this local name, or an empty node.
pugi::xml_node ChildByLocalName(pugi::xml_node parent, std::string_view localName) noexcept;
// The first element below root, at any depth, with this local name, or an empty node.
pugi::xml_node DescendantByLocalName(pugi::xml_node root, std::string_view localName);
// The attribute with this local name, or an empty attribute.
pugi::xml_attribute AttributeByLocalName(pugi::xml_node node, std::string_view localName) noexcept;

// The element's text (its text and CDATA children, joined), trimmed of white space.
std::string ElementText(pugi::xml_node element);
