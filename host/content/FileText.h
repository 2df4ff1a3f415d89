// The searchable text of one file, whatever it holds: ZIP packages (Office,
// OpenDocument, EPUB) by their parts, everything else through the streaming
// extractor (plain text, Markdown, HTML, RTF; binaries have no text). Reads
// go through a ByteSource, so that the data services read a file's stream
// and the tests and fuzz targets memory. Platform-free.
#pragma once
#include <cstddef>
#include <cstdint>
#include "host/documents/ByteSource.h"
#include "text/CodeUnit.h"

struct FileText
{
    KXString text;
    bool hasText = false; // false for a binary and for a package without text parts
    bool cut = false;     // past the cap of text, of a part's inflated bytes or of the bytes read
    // Of a PDF: its pages read, and of them those without text to search.
    uint32_t pages = 0;
    uint32_t pagesWithoutText = 0;
};

// cap: code units of text kept. A read that fails ends the text where it is
// (the caller's source knows why).
FileText ExtractFileText(ByteSource& source, const KXString& fileName, size_t cap);

// A package's part is inflated up to this many bytes per unit of the cap (8 MiB at the least).
inline constexpr size_t kPartBytesPerTextUnit = 16;
