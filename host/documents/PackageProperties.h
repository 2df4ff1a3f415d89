// The properties of documents that are ZIP packages of XML parts: Office Open
// XML (docx, xlsx, pptx: docProps/core.xml and app.xml), OpenDocument (odt,
// ods, odp: meta.xml) and EPUB (the package document that
// META-INF/container.xml names). The package's kind is told by its content,
// not its name. Platform-free.
#pragma once
#include <cstddef>
#include "ByteSource.h"
#include "DocumentFields.h"

// No XML part the readers take is larger than this inflated.
inline constexpr size_t kLargestPackagePart = 4u << 20;

// False when source holds none of these packages, or none whose metadata
// part parses. May throw std::bad_alloc.
bool ReadPackageProperties(ByteSource& source, DocumentFields& fields);
