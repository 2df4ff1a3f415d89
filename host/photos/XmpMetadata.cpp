#include "XmpMetadata.h"
#include <cstdlib>
#include <cstring>
#include "host/documents/XmlDocument.h"

namespace {

bool NameIs(const char* name, const char* qualified) noexcept
{
    return std::strcmp(name, qualified) == 0;
}

// The values of a property: an attribute's text, a simple element's text, or
// each rdf:li of the rdf:Alt, rdf:Bag or rdf:Seq the element holds (of an
// Alt, the x-default one first).
FieldValues ValuesOf(pugi::xml_node root, const char* qualified)
{
    FieldValues values;
    for (pugi::xml_node description = DescendantByLocalName(root, "Description"); description;
         description = description.next_sibling()) {
        if (LocalName(description.name()) != "Description") continue;
        const pugi::xml_attribute attribute = description.attribute(qualified);
        if (attribute) values.push_back(attribute.value());
        for (pugi::xml_node property = description.child(qualified); property;
             property = property.next_sibling(qualified)) {
            const pugi::xml_node container = property.find_child([](pugi::xml_node child) {
                return child.type() == pugi::node_element &&
                       (LocalName(child.name()) == "Alt" || LocalName(child.name()) == "Bag" ||
                        LocalName(child.name()) == "Seq");
            });
            if (!container) {
                values.push_back(ElementText(property));
                continue;
            }
            for (pugi::xml_node item = container.first_child(); item; item = item.next_sibling()) {
                if (item.type() != pugi::node_element || LocalName(item.name()) != "li") continue;
                const bool preferred = NameIs(item.attribute("xml:lang").value(), "x-default");
                values.insert(preferred ? values.begin() : values.end(), ElementText(item));
            }
        }
    }
    return values;
}

std::string FirstValueOf(pugi::xml_node root, const char* qualified)
{
    FieldValues values = ValuesOf(root, qualified);
    return values.empty() ? std::string() : std::move(values.front());
}

// Only the first value of a language alternative: its translations are no further values.
FieldValues FirstOnly(FieldValues values)
{
    if (values.size() > 1) values.resize(1);
    return values;
}

} // namespace

bool ReadXmp(std::string packet, DocumentFields& xmp, XmpKeywords keywords)
{
    pugi::xml_document doc;
    if (!LoadXml(doc, packet)) return false;
    const pugi::xml_node root = doc.document_element();
    Offer(xmp.title, FirstOnly(ValuesOf(root, "dc:title")));
    Offer(xmp.creator, ValuesOf(root, "dc:creator"));
    Offer(xmp.summary, FirstOnly(ValuesOf(root, "dc:description")));
    if (keywords == XmpKeywords::PdfKeywordsFirst) Offer(xmp.keywords, ValuesOf(root, "pdf:Keywords"));
    Offer(xmp.keywords, ValuesOf(root, "dc:subject"));
    Offer(xmp.keywords, ValuesOf(root, "pdf:Keywords"));
    Offer(xmp.copyright, FirstOnly(ValuesOf(root, "dc:rights")));
    for (const char* date : {"exif:DateTimeOriginal", "photoshop:DateCreated", "xmp:CreateDate"})
        Offer(xmp.date, FirstValueOf(root, date));
    Offer(xmp.cameraMake, FirstValueOf(root, "tiff:Make"));
    Offer(xmp.cameraModel, FirstValueOf(root, "tiff:Model"));
    Offer(xmp.lensModel, FirstValueOf(root, "exifEX:LensModel"));
    Offer(xmp.lensModel, FirstValueOf(root, "aux:Lens"));
    // -1 marks a rejected photo, 0 an unrated one; some tools write "3.0".
    const double rating = std::atof(FirstValueOf(root, "xmp:Rating").c_str());
    if (rating >= 1 && rating <= 5) xmp.rating = static_cast<uint32_t>(rating);
    return true;
}
