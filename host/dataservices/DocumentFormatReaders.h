// One reader per document or photo format, picked by the file name's
// extension; the reader then checks the content itself. The readers are the
// platform-free ones of host/documents and host/photos, and host/pdf.
#pragma once
#include <cstddef>
#include "host/documents/ByteSource.h"
#include "host/documents/DocumentFields.h"

enum class DocumentRead
{
    Read,
    NotRead,          // the content is not of this format, or no part of it reads
    PasswordRequired, // an encrypted PDF whose user password is not empty
};

struct DocumentFormat
{
    const wchar_t* name;
    // Upper-case, without the dot; ends with a null entry.
    const wchar_t* const* extensions;
    // May throw std::bad_alloc.
    DocumentRead (*read)(ByteSource& source, DocumentFields& fields);
};

// What a reader may read of one file, and so the most it costs: the few XML
// parts of a package or the metadata blocks near a photo's start.
constexpr unsigned long long kDocumentReadBudget = 8ull << 20;

std::size_t DocumentFormatCount() noexcept;
// index below DocumentFormatCount().
const DocumentFormat& GetDocumentFormat(std::size_t index) noexcept;

// The format whose extension the file name (a bare name or a path) ends with, or null.
const DocumentFormat* FindDocumentFormatByFileName(const wchar_t* fileName) noexcept;
