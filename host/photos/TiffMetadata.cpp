#include "TiffMetadata.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "IptcMetadata.h"
#include "PhotoText.h"
#include "XmpMetadata.h"

namespace {

// Real directories have a few dozen entries, texts a few hundred bytes.
constexpr uint16_t kMostEntries = 1024;
constexpr size_t kLargestText = 64u << 10;
constexpr size_t kMostSubImages = 4;

enum Tag : uint16_t
{
    NewSubfileType = 0x00FE,
    ImageWidth = 0x0100,
    ImageLength = 0x0101,
    ImageDescription = 0x010E,
    Make = 0x010F,
    Model = 0x0110,
    Orientation = 0x0112,
    Artist = 0x013B,
    SubIfds = 0x014A,
    Xmp = 0x02BC,
    Rating = 0x4746,
    Copyright = 0x8298,
    Iptc = 0x83BB,
    ExifIfd = 0x8769,
    GpsIfd = 0x8825,
    DateTimeOriginal = 0x9003,
    OffsetTimeOriginal = 0x9011,
    UserComment = 0x9286,
    XpTitle = 0x9C9B,
    XpComment = 0x9C9C,
    XpAuthor = 0x9C9D,
    XpKeywords = 0x9C9E,
    PixelXDimension = 0xA002,
    PixelYDimension = 0xA003,
    LensModel = 0xA434,
    GpsLatitudeRef = 1,
    GpsLatitude = 2,
    GpsLongitudeRef = 3,
    GpsLongitude = 4,
};

struct Entry
{
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint8_t inlineBytes[4];
    uint32_t offset;
};

size_t TypeSize(uint16_t type) noexcept
{
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7: return 1;
    case 3:
    case 8: return 2;
    case 4:
    case 9:
    case 11:
    case 13: return 4;
    case 5:
    case 10:
    case 12: return 8;
    default: return 0;
    }
}

class TiffReader
{
public:
    TiffReader(ByteSource& source, bool bigEndian) : m_source(source), m_bigEndian(bigEndian) {}

    uint16_t U16(const uint8_t* p) const noexcept
    {
        return m_bigEndian ? static_cast<uint16_t>((p[0] << 8) | p[1]) : static_cast<uint16_t>(p[0] | (p[1] << 8));
    }
    uint32_t U32(const uint8_t* p) const noexcept
    {
        return m_bigEndian ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
                           : p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    bool BigEndian() const noexcept { return m_bigEndian; }

    // The entries of the IFD at offset; empty when it cannot be read.
    std::vector<Entry> Directory(uint32_t offset)
    {
        std::vector<Entry> entries;
        uint8_t countBytes[2];
        if (offset == 0 || !ReadExactly(m_source, offset, countBytes, 2)) return entries;
        const uint16_t count = U16(countBytes);
        if (count == 0 || count > kMostEntries) return entries;
        std::vector<uint8_t> raw(size_t(count) * 12);
        if (!ReadExactly(m_source, uint64_t(offset) + 2, raw.data(), raw.size())) return entries;
        entries.reserve(count);
        for (uint16_t i = 0; i < count; ++i) {
            const uint8_t* p = &raw[size_t(i) * 12];
            Entry entry{U16(p), U16(p + 2), U32(p + 4), {p[8], p[9], p[10], p[11]}, U32(p + 8)};
            entries.push_back(entry);
        }
        return entries;
    }

    // The entry's value bytes, or empty when they are more than cap or unreadable.
    std::vector<uint8_t> Bytes(const Entry& entry, size_t cap)
    {
        std::vector<uint8_t> bytes;
        const size_t typeSize = TypeSize(entry.type);
        if (typeSize == 0 || entry.count == 0 || entry.count > cap / typeSize) return bytes;
        bytes.resize(entry.count * typeSize);
        if (bytes.size() <= 4) {
            std::memcpy(bytes.data(), entry.inlineBytes, bytes.size());
        } else if (!ReadExactly(m_source, entry.offset, bytes.data(), bytes.size())) {
            bytes.clear();
        }
        return bytes;
    }

    std::string Text(const Entry& entry)
    {
        const std::vector<uint8_t> bytes = Bytes(entry, kLargestText);
        return TextOf8Bit(bytes.data(), bytes.size());
    }

    // The first value of a BYTE, SHORT or LONG entry; 0 for other types.
    uint32_t Unsigned(const Entry& entry) const noexcept
    {
        if (entry.count == 0) return 0;
        switch (entry.type) {
        case 1: return entry.inlineBytes[0];
        case 3: return U16(entry.inlineBytes);
        case 4:
        case 13: return U32(entry.inlineBytes);
        default: return 0;
        }
    }

    // Up to three unsigned rationals as numbers; false when one has a zero denominator.
    bool Rationals(const Entry& entry, double* values, size_t count)
    {
        if (entry.type != 5 || entry.count < count) return false;
        const Entry first{entry.tag, entry.type, static_cast<uint32_t>(count), {}, entry.offset};
        const std::vector<uint8_t> bytes = Bytes(first, 64);
        if (bytes.size() != count * 8) return false;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t denominator = U32(&bytes[i * 8 + 4]);
            if (denominator == 0) return false;
            values[i] = double(U32(&bytes[i * 8])) / denominator;
        }
        return true;
    }

    ByteSource& Source() noexcept { return m_source; }

private:
    ByteSource& m_source;
    bool m_bigEndian;
};

const Entry* FindEntry(const std::vector<Entry>& entries, uint16_t tag) noexcept
{
    for (const Entry& entry : entries) {
        if (entry.tag == tag) return &entry;
    }
    return nullptr;
}

std::string XpText(TiffReader& reader, const Entry& entry)
{
    const std::vector<uint8_t> bytes = reader.Bytes(entry, kLargestText);
    return TextOfUtf16(bytes.data(), bytes.size(), false);
}

// Windows writes several keywords as one text with ';' between them.
FieldValues SplitKeywords(const std::string& text)
{
    FieldValues values;
    size_t start = 0;
    for (size_t end; (end = text.find(';', start)) != std::string::npos; start = end + 1)
        values.push_back(text.substr(start, end - start));
    values.push_back(text.substr(start));
    return values;
}

// Exif's UserComment: an 8-byte character code, then the text.
std::string UserCommentText(TiffReader& reader, const Entry& entry)
{
    const std::vector<uint8_t> bytes = reader.Bytes(entry, kLargestText);
    if (bytes.size() <= 8) return std::string();
    const uint8_t* text = bytes.data() + 8;
    const size_t size = bytes.size() - 8;
    if (std::memcmp(bytes.data(), "UNICODE\0", 8) == 0) return TextOfUtf16(text, size, reader.BigEndian());
    if (std::memcmp(bytes.data(), "ASCII\0\0\0", 8) == 0 || std::memcmp(bytes.data(), "\0\0\0\0\0\0\0\0", 8) == 0)
        return TextOf8Bit(text, size);
    return std::string();
}

bool IsDigits(const std::string& text, size_t first, size_t count) noexcept
{
    for (size_t i = first; i < first + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// "2023:06:14 10:20:30" and "+02:00" as "2023-06-14T10:20:30+02:00"; the
// zone is left out (local time) when the offset is missing or malformed.
std::string ExifDate(const std::string& dateTime, const std::string& offset)
{
    if (dateTime.size() < 19 || !IsDigits(dateTime, 0, 4) || !IsDigits(dateTime, 5, 2) || !IsDigits(dateTime, 8, 2) ||
        !IsDigits(dateTime, 11, 2) || !IsDigits(dateTime, 14, 2) || !IsDigits(dateTime, 17, 2))
        return std::string();
    std::string date = dateTime.substr(0, 19);
    date[4] = '-';
    date[7] = '-';
    date[10] = 'T';
    date[13] = ':';
    date[16] = ':';
    if (offset.size() == 6 && (offset[0] == '+' || offset[0] == '-') && IsDigits(offset, 1, 2) && offset[3] == ':' &&
        IsDigits(offset, 4, 2))
        date += offset;
    return date;
}

void ReadExifIfd(TiffReader& reader, uint32_t offset, DocumentFields& exif)
{
    const std::vector<Entry> entries = reader.Directory(offset);
    std::string dateTime, zone;
    for (const Entry& entry : entries) {
        switch (entry.tag) {
        case DateTimeOriginal: dateTime = reader.Text(entry); break;
        case OffsetTimeOriginal: zone = reader.Text(entry); break;
        case UserComment: Offer(exif.comment, UserCommentText(reader, entry)); break;
        case PixelXDimension: Offer(exif.width, reader.Unsigned(entry)); break;
        case PixelYDimension: Offer(exif.height, reader.Unsigned(entry)); break;
        case LensModel: Offer(exif.lensModel, reader.Text(entry)); break;
        default: break;
        }
    }
    Offer(exif.date, ExifDate(dateTime, zone));
}

// Degrees, minutes and seconds, negative towards the reference's negative letter.
bool Coordinate(TiffReader& reader, const Entry* value, const Entry* reference, char negative, double limit,
                double* degrees)
{
    double parts[3];
    if (value == nullptr || reference == nullptr || !reader.Rationals(*value, parts, 3)) return false;
    const char letter = static_cast<char>(reference->inlineBytes[0]);
    // To a ten-millionth of a degree (a centimetre), as cameras measure no finer: 2 17' 40.20" is shown
    // as 2.2945, not as the sum's 2.2944999999999998.
    *degrees = std::round((parts[0] + parts[1] / 60 + parts[2] / 3600) * 1e7) / 1e7;
    if (letter == negative) *degrees = -*degrees;
    return std::isfinite(*degrees) && std::fabs(*degrees) <= limit;
}

void ReadGpsIfd(TiffReader& reader, uint32_t offset, DocumentFields& exif)
{
    const std::vector<Entry> entries = reader.Directory(offset);
    double latitude = 0, longitude = 0;
    if (Coordinate(reader, FindEntry(entries, GpsLatitude), FindEntry(entries, GpsLatitudeRef), 'S', 90, &latitude) &&
        Coordinate(reader, FindEntry(entries, GpsLongitude), FindEntry(entries, GpsLongitudeRef), 'W', 180,
                   &longitude)) {
        exif.hasLocation = true;
        exif.latitude = latitude;
        exif.longitude = longitude;
    }
}

bool IsReducedImage(TiffReader& reader, const std::vector<Entry>& entries)
{
    const Entry* type = FindEntry(entries, NewSubfileType);
    return type != nullptr && (reader.Unsigned(*type) & 1) != 0;
}

// A TIFF file's size: IFD0's, or (a raw file's IFD0 often being its preview)
// the first full-size sub-IFD's.
void ReadImageSize(TiffReader& reader, const std::vector<Entry>& ifd0, PhotoSources& sources)
{
    std::vector<Entry> chosen = ifd0;
    if (IsReducedImage(reader, ifd0)) {
        const Entry* subIfds = FindEntry(ifd0, SubIfds);
        if (subIfds == nullptr) return;
        const std::vector<uint8_t> offsets = reader.Bytes(*subIfds, kMostSubImages * 4);
        chosen.clear();
        for (size_t i = 0; i + 4 <= offsets.size() && chosen.empty(); i += 4) {
            std::vector<Entry> sub = reader.Directory(reader.U32(&offsets[i]));
            if (!sub.empty() && !IsReducedImage(reader, sub)) chosen = std::move(sub);
        }
    }
    const Entry* width = FindEntry(chosen, ImageWidth);
    const Entry* height = FindEntry(chosen, ImageLength);
    if (width == nullptr || height == nullptr) return;
    sources.containerWidth = reader.Unsigned(*width);
    sources.containerHeight = reader.Unsigned(*height);
}

void ReadIfd0(TiffReader& reader, const std::vector<Entry>& entries, bool isFile, PhotoSources& sources)
{
    DocumentFields& exif = sources.exif;
    std::string artist, xpAuthor, userComment;
    for (const Entry& entry : entries) {
        switch (entry.tag) {
        case ImageDescription: Offer(exif.summary, reader.Text(entry)); break;
        case Make: Offer(exif.cameraMake, reader.Text(entry)); break;
        case Model: Offer(exif.cameraModel, reader.Text(entry)); break;
        case Orientation: {
            const uint32_t orientation = reader.Unsigned(entry);
            if (orientation >= 1 && orientation <= 8) exif.orientation = orientation;
            break;
        }
        case Artist: artist = reader.Text(entry); break;
        case Copyright: Offer(exif.copyright, reader.Text(entry)); break;
        case Rating: {
            const uint32_t rating = reader.Unsigned(entry);
            if (rating <= 5) exif.rating = rating;
            break;
        }
        case XpTitle: Offer(exif.title, XpText(reader, entry)); break;
        case XpAuthor: xpAuthor = XpText(reader, entry); break;
        case XpKeywords: Offer(exif.keywords, SplitKeywords(XpText(reader, entry))); break;
        case ExifIfd: ReadExifIfd(reader, reader.Unsigned(entry), exif); break;
        case GpsIfd: ReadGpsIfd(reader, reader.Unsigned(entry), exif); break;
        case Xmp:
            if (isFile) {
                const std::vector<uint8_t> packet = reader.Bytes(entry, kLargestMetadataBlock);
                ReadXmp(std::string(packet.begin(), packet.end()), sources.xmp);
            }
            break;
        case Iptc:
            if (isFile) {
                const std::vector<uint8_t> block = reader.Bytes(entry, kLargestMetadataBlock);
                ReadIptc(block.data(), block.size(), sources.iptc);
            }
            break;
        default: break;
        }
    }
    Offer(exif.creator, artist);
    Offer(exif.creator, xpAuthor);
    // The XP comment after the UserComment the Exif IFD gave.
    const Entry* xpComment = FindEntry(entries, XpComment);
    if (xpComment != nullptr) Offer(exif.comment, XpText(reader, *xpComment));
    if (isFile) ReadImageSize(reader, entries, sources);
}

} // namespace

bool IsTiffHeader(const uint8_t* bytes) noexcept
{
    return std::memcmp(bytes, "II*\0", 4) == 0 || std::memcmp(bytes, "MM\0*", 4) == 0;
}

bool ReadTiffMetadata(ByteSource& source, bool isFile, PhotoSources& sources)
{
    uint8_t header[8];
    if (!ReadExactly(source, 0, header, sizeof(header)) || !IsTiffHeader(header)) return false;
    TiffReader reader(source, header[0] == 'M');
    ReadIfd0(reader, reader.Directory(reader.U32(header + 4)), isFile, sources);
    return true;
}
