// A photo's metadata as each of its sources gives it, and the fields taken
// from them in the order the sources are preferred, field by field: XMP
// first for what photo tools edit (title, creator, caption, keywords,
// rating), the camera's Exif first for what it records (date taken, camera,
// lens, copyright), IPTC last; the container's own header first for the size. Platform-free.
#pragma once
#include "host/documents/DocumentFields.h"

struct PhotoSources
{
    DocumentFields exif, xmp, iptc;
    FieldValues jpegComment;                          // JPEG's COM segments
    uint32_t containerWidth = 0, containerHeight = 0; // from the container's own header
};

void MergePhotoSources(PhotoSources& sources, DocumentFields& fields);
