// The photo formats' containers, walked for their metadata blocks: JPEG's
// segments (APP1 Exif and XMP, APP13 IPTC, COM, the frame's size), a TIFF or
// raw file's own directories, PNG's chunks (eXIf, XMP and text), WebP's RIFF
// chunks (EXIF, XMP, the canvas) and HEIF's boxes (the Exif and XMP items,
// the image's size). Each stops at the image data or a bounded number of
// steps, and reads only the blocks it keeps. Platform-free.
#pragma once
#include "host/documents/ByteSource.h"
#include "host/documents/DocumentFields.h"

// Each: false when source is not of the format. May throw std::bad_alloc.
bool ReadJpegProperties(ByteSource& source, DocumentFields& fields);
bool ReadTiffProperties(ByteSource& source, DocumentFields& fields);
bool ReadPngProperties(ByteSource& source, DocumentFields& fields);
bool ReadWebpProperties(ByteSource& source, DocumentFields& fields);
bool ReadHeifProperties(ByteSource& source, DocumentFields& fields);
