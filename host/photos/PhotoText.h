// Texts as photo metadata stores them, made UTF-8: Exif's ASCII (often UTF-8
// in fact, sometimes Latin-1), the UTF-16 of Windows' XP tags and of Exif's
// Unicode comments. Platform-free.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// bytes as UTF-8 when they are valid UTF-8, else as Latin-1; cut at the first NUL.
std::string TextOf8Bit(const uint8_t* bytes, size_t size);
// UTF-16 code units (little- or big-endian); unpaired surrogates become U+FFFD; cut at the first NUL.
std::string TextOfUtf16(const uint8_t* bytes, size_t size, bool bigEndian);
