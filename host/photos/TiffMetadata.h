// The TIFF structure that carries Exif: IFD0, the Exif and GPS IFDs it points
// to, and the XMP and IPTC blocks a TIFF file embeds in IFD0. Every entry and
// value is read at its offset through the ByteSource, so a large TIFF or raw
// file costs the few kilobytes of its directories. Platform-free.
#pragma once
#include <cstddef>
#include "PhotoSources.h"
#include "host/documents/ByteSource.h"

// The largest Exif, XMP or IPTC block read: real ones are a few kilobytes.
inline constexpr size_t kLargestMetadataBlock = 4u << 20;

// Whether the first bytes (at least 4) are a TIFF header of either byte order.
bool IsTiffHeader(const uint8_t* bytes) noexcept;

// Reads the TIFF at the start of source: a TIFF file (isFile, then IFD0 or a
// full-size sub-IFD gives the size) or an Exif block after its "Exif\0\0".
// False when source holds no TIFF header. May throw std::bad_alloc.
bool ReadTiffMetadata(ByteSource& source, bool isFile, PhotoSources& sources);
