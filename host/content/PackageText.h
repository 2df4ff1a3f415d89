// The text of documents that are ZIP packages of XML parts, body first: Word's
// body, then its headers, footers, footnotes, endnotes and comments; Excel's
// shared strings, then each sheet's inline strings and cached values;
// PowerPoint's slides in order, then their notes; OpenDocument's content.xml,
// then the headers and footers in styles.xml; and EPUB's spine of XHTML pages
// in reading order (read as HTML). Each part is inflated under a cap: a part past it
// (a zip bomb among them) is not read, and the text counts as cut.
// Platform-free.
#pragma once
#include <cstddef>
#include "ContentTextSink.h"
#include "host/documents/ByteSource.h"

// False when source holds none of these packages.
bool ReadPackageText(ByteSource& source, size_t partCap, ContentTextSink& sink);
