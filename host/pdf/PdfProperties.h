// The properties of PDF files (PdfDocument.h): the Info dictionary, the
// document's XMP and the page count.
#pragma once
#include "host/documents/ByteSource.h"
#include "host/documents/DocumentFields.h"

enum class PdfRead
{
    Read,
    NotPdf,           // no PDF, or one too damaged to read without recovery
    PasswordRequired, // encrypted with a user password that is not empty
};

// May throw std::bad_alloc.
PdfRead ReadPdfProperties(ByteSource& source, DocumentFields& fields);

// A PDF date ("D:20230614102030+02'00'", "D:2023") as a tag date
// ("2023-06-14T10:20:30+02:00", "2023"); empty when it is none.
std::string PdfDateAsTagDate(const std::string& date);
