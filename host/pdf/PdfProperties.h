// The properties of PDF files (PdfDocument.h): the Info dictionary, the
// document's XMP and the page count.
#pragma once
#include <string>
#include "PdfDocument.h"
#include "host/documents/DocumentFields.h"

// The fields are read when the file opens (PdfOpen::Opened) and reads; a
// file that fails then is NotPdf, with no field. May throw std::bad_alloc.
PdfOpen ReadPdfProperties(ByteSource& source, DocumentFields& fields);

// A PDF date ("D:20230614102030+02'00'", "D:2023") as a tag date
// ("2023-06-14T10:20:30+02:00", "2023"); empty when it is none.
std::string PdfDateAsTagDate(const std::string& date);
