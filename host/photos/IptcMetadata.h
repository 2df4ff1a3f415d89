// IPTC's IIM records (application record 2) and the Photoshop image resources
// of a JPEG's APP13 that carry them. Platform-free.
#pragma once
#include <cstddef>
#include <cstdint>
#include "host/documents/DocumentFields.h"

// The IIM block of Photoshop resources ("8BIM" entries, resource 0x0404) read.
void ReadPhotoshopResources(const uint8_t* bytes, size_t size, DocumentFields& iptc);
// An IIM block: object name, by-line, caption, keywords, copyright notice.
void ReadIptc(const uint8_t* bytes, size_t size, DocumentFields& iptc);
