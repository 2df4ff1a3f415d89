// The text of a PDF's pages through qpdf: each page's content streams
// (decoded under a cap) tokenized for the strings that Tj, TJ, ' and " show,
// mapped through the font's ToUnicode map; a simple font without one reads
// its bytes as Windows-1252 (its standard encodings agree on the letters).
// A composite font without a map shows glyph numbers, not text: its strings
// are skipped and the page counts as unread, as does a page with no text at
// all (a scanned page is an image) or one whose content cannot be parsed.
#pragma once
#include <cstddef>
#include <cstdint>
#include "host/content/ContentTextSink.h"
#include "host/documents/ByteSource.h"

struct PdfTextRead
{
    bool pdf = false;         // false: no PDF, or one too damaged (or locked) to open
    uint32_t pages = 0;       // the pages read
    uint32_t unreadPages = 0; // of them, those without readable text
    bool pagesCut = false;    // more pages than kMostPdfTextPages, or more content than kMostPdfContent
};

inline constexpr uint32_t kMostPdfTextPages = 2000;
// The most a page's content streams decode to, and all pages' together: past
// either the reading stops (a stream that inflates without end costs no more).
inline constexpr size_t kLargestPageContent = size_t{16} << 20;
inline constexpr size_t kMostPdfContent = size_t{64} << 20;

// May throw std::bad_alloc.
PdfTextRead ReadPdfText(ByteSource& source, ContentTextSink& sink);
