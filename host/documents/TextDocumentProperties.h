// The properties of documents that are text: an HTML page's <title> and its
// <meta name="author"> and <meta name="keywords">, and the YAML front matter
// of a Markdown file (title, author, date, tags or keywords). Only the
// start of the file is read (kTextDocumentHead). Platform-free.
#pragma once
#include <cstddef>
#include "ByteSource.h"
#include "DocumentFields.h"

// The head of an HTML page or the front matter of Markdown is within this much of the start.
inline constexpr size_t kTextDocumentHead = 64u << 10;

// False when source holds no HTML (no html, head or title element near the start). May throw std::bad_alloc.
bool ReadHtmlProperties(ByteSource& source, DocumentFields& fields);
// False when source has no front matter that gives a field. May throw std::bad_alloc.
bool ReadMarkdownProperties(ByteSource& source, DocumentFields& fields);
