// XMP packets (RDF/XML) through the XML layer: Dublin Core's title, creator,
// description, subject and rights, the rating, the date taken or created, and
// the camera and lens. Properties are read whether written as attributes of
// rdf:Description or as elements. Platform-free.
#pragma once
#include <string>
#include "host/documents/DocumentFields.h"

// Where the keywords are looked for first: a photo's in dc:subject, a PDF's in
// pdf:Keywords (a PDF writer may put the document's subject in dc:subject).
enum class XmpKeywords
{
    SubjectsFirst,
    PdfKeywordsFirst,
};

// False when packet is no well-formed XML. May throw std::bad_alloc.
bool ReadXmp(std::string packet, DocumentFields& xmp, XmpKeywords keywords = XmpKeywords::SubjectsFirst);
