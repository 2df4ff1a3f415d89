/*
 * Fills the fields on the rule that the first usable value wins: each Offer overload leaves a
 * field alone once it holds something, so the order of a reader's calls is its order of
 * preference. Text goes through Trimmed first, and a value that trims to nothing leaves the field
 * open for the next source.
 */
#include "DocumentFields.h"

namespace {

bool IsBlank(unsigned char c) noexcept
{
    // Bytes from 0x80 up are not blank, so UTF-8 sequences stay whole; the unsigned parameter
    // keeps them from comparing as negative.
    return c <= ' ' || c == 0x7F;
}

} // namespace

bool DocumentFields::Empty() const noexcept
{
    return title.empty() && creator.empty() && summary.empty() && keywords.empty() && comment.empty() &&
           copyright.empty() && date.empty() && pageCount == 0 && wordCount == 0 && width == 0 && height == 0 &&
           orientation == 0 && rating == 0 && cameraMake.empty() && cameraModel.empty() && lensModel.empty() &&
           !hasLocation;
}

std::string Trimmed(std::string value)
{
    const size_t nul = value.find('\0');
    if (nul != std::string::npos) value.resize(nul);
    size_t first = 0;
    while (first < value.size() && IsBlank(static_cast<unsigned char>(value[first]))) ++first;
    size_t last = value.size();
    while (last > first && IsBlank(static_cast<unsigned char>(value[last - 1]))) --last;
    return value.substr(first, last - first);
}

void Offer(FieldValues& field, FieldValues values)
{
    if (!field.empty()) return;
    for (std::string& value : values) {
        std::string trimmed = Trimmed(std::move(value));
        if (!trimmed.empty()) field.push_back(std::move(trimmed));
    }
}

void Offer(FieldValues& field, std::string value)
{
    FieldValues values;
    values.push_back(std::move(value));
    Offer(field, std::move(values));
}

void Offer(std::string& field, std::string value)
{
    if (field.empty()) field = Trimmed(std::move(value));
}

void Offer(uint32_t& field, uint32_t value) noexcept
{
    if (field == 0) field = value;
}
