// What the document and photo readers find in a file, before the data
// services turn it into metadata records: text fields as lists of values
// (UTF-8, in the file's order; several are joined by the host), the date as
// the text a tag date is (TagDate.h), and numbers where 0 means "not known".
// A field is taken from the first source that has it: the readers offer
// sources in order of preference. Platform-free.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using FieldValues = std::vector<std::string>;

struct DocumentFields
{
    FieldValues title, creator, summary, keywords, comment, copyright;
    // "2023-06-14T10:20:30+02:00", "2023-06-14T10:20:30" (local time), "2019" (a year).
    std::string date;
    uint32_t pageCount = 0, wordCount = 0;
    uint32_t width = 0, height = 0;
    uint32_t orientation = 0; // Exif's 1 to 8
    uint32_t rating = 0;      // 1 to 5 stars
    std::string cameraMake, cameraModel, lensModel;
    bool hasLocation = false;
    double latitude = 0, longitude = 0; // signed degrees: north and east are positive

    bool Empty() const noexcept;
};

// Trims value of white space and control characters; sets field to the values
// that are not then empty, unless field already holds one.
void Offer(FieldValues& field, FieldValues values);
void Offer(FieldValues& field, std::string value);
void Offer(std::string& field, std::string value);
void Offer(uint32_t& field, uint32_t value) noexcept;

// value without leading and trailing white space and control characters, and
// cut at the first NUL.
std::string Trimmed(std::string value);
