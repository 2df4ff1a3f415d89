/*
 * Turns a JPEG, TIFF, PNG, WebP or HEIF file into document fields. Each public reader returns
 * false and leaves the fields alone when the file does not start as its format must. Otherwise it
 * walks the container and collects into a local PhotoSources, which keeps Exif, XMP, IPTC,
 * comments and the container's own size apart. Finish merges these only after the walk, so the
 * order of the blocks in the file does not decide between the sources. A walk that meets damage
 * stops there, and what it has collected is still merged.
 */
#include "PhotoContainers.h"
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "ByteOrder.h"
#include "IptcMetadata.h"
#include "PhotoSources.h"
#include "TiffMetadata.h"
#include "XmpMetadata.h"

namespace {

// A container has at most this many parts before its metadata (real ones: a few dozen).
constexpr int kMostParts = 4096;

// Compared over 6 bytes, without the literal's own terminator. The two prefixes below are compared
// with sizeof instead, because there the terminating NUL is part of the signature.
const char kExifPrefix[] = "Exif\0\0";
const char kXmpNamespace[] = "http://ns.adobe.com/xap/1.0/";
const char kPhotoshopPrefix[] = "Photoshop 3.0";

bool StartsWith(const std::vector<uint8_t>& bytes, const char* prefix, size_t length) noexcept
{
    return bytes.size() >= length && std::memcmp(bytes.data(), prefix, length) == 0;
}

// size bytes at offset, or empty when they are more than a block or unreadable.
std::vector<uint8_t> ReadBlock(ByteSource& source, uint64_t offset, uint64_t size)
{
    std::vector<uint8_t> bytes;
    // Nothing to read, too much to read and a failed read all give the same empty result. The cap
    // is checked before the resize, so a size from a damaged file cannot cause a larger
    // allocation.
    if (size == 0 || size > kLargestMetadataBlock) return bytes;
    bytes.resize(static_cast<size_t>(size));
    if (!ReadExactly(source, offset, bytes.data(), bytes.size())) bytes.clear();
    return bytes;
}

// An Exif block: the TIFF after an optional "Exif\0\0".
void ReadExifBlock(const std::vector<uint8_t>& block, PhotoSources& sources)
{
    const size_t skip = StartsWith(block, kExifPrefix, 6) ? 6 : 0;
    // A TIFF header alone takes 8 bytes. This also drops the empty block of a failed ReadBlock, so
    // callers need not check for one.
    if (block.size() < skip + 8) return;
    // Offsets inside a TIFF count from its header, so the source has to begin after the prefix.
    MemoryByteSource tiff(block.data() + skip, block.size() - skip);
    ReadTiffMetadata(tiff, false, sources);
}

void ReadXmpBlock(const uint8_t* bytes, size_t size, PhotoSources& sources)
{
    ReadXmp(std::string(reinterpret_cast<const char*>(bytes), size), sources.xmp);
}

// The result is true even if nothing was found: it tells that the file is of the format, and the
// readers return it as their own.
bool Finish(PhotoSources& sources, DocumentFields& fields)
{
    MergePhotoSources(sources, fields);
    return true;
}

// --- JPEG ----------------------------------------------------------------

bool IsFrameMarker(uint8_t marker) noexcept
{
    // The three markers left out lie in the same range but start no frame: 0xC4 holds Huffman
    // tables, 0xC8 is reserved and 0xCC sets up arithmetic coding.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Tells segments apart by marker and prefix, since Exif and XMP share 0xE1. A prefix match also
// proves that data is at least that long, so the subtractions of its size below cannot wrap. An
// empty block matches no prefix.
void ReadJpegSegment(uint8_t marker, const std::vector<uint8_t>& data, PhotoSources& sources)
{
    if (marker == 0xE1 && StartsWith(data, kExifPrefix, 6)) {
        ReadExifBlock(data, sources);
    } else if (marker == 0xE1 && StartsWith(data, kXmpNamespace, sizeof(kXmpNamespace))) {
        ReadXmpBlock(data.data() + sizeof(kXmpNamespace), data.size() - sizeof(kXmpNamespace), sources);
    } else if (marker == 0xED && StartsWith(data, kPhotoshopPrefix, sizeof(kPhotoshopPrefix))) {
        ReadPhotoshopResources(data.data() + sizeof(kPhotoshopPrefix), data.size() - sizeof(kPhotoshopPrefix),
                               sources.iptc);
    } else if (marker == 0xFE) {
        sources.jpegComment.push_back(std::string(data.begin(), data.end()));
    } else if (IsFrameMarker(marker) && data.size() >= 5) {
        // Byte 0 is the sample precision; then come the height and the width, in that order, two
        // bytes each.
        sources.containerHeight = Be16(&data[1]);
        sources.containerWidth = Be16(&data[3]);
    }
}

// Keeps the walk from reading segments that ReadJpegSegment would ignore. A marker newly handled
// there must be added here too, or its data never arrives.
bool WantsSegment(uint8_t marker) noexcept
{
    return marker == 0xE1 || marker == 0xED || marker == 0xFE || IsFrameMarker(marker);
}

// --- ISO base media (HEIF) ------------------------------------------------

struct Box
{
    uint32_t type;
    uint64_t start; // of the content
    uint64_t size;  // of the content
};

// Packs the letters as Be32 reads them from a file, so types compare as plain numbers: "ftyp" is
// 0x66747970. The array of 5 is four letters and the terminator, so a literal of another length
// does not compile.
constexpr uint32_t FourCc(const char (&text)[5]) noexcept
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) | (uint32_t(uint8_t(text[2])) << 8) |
           uint8_t(text[3]);
}

// The boxes between start and end, at most kMostParts.
std::vector<Box> Boxes(ByteSource& source, uint64_t start, uint64_t end)
{
    std::vector<Box> boxes;
    for (uint64_t at = start; at + 8 <= end && boxes.size() < size_t(kMostParts);) {
        uint8_t header[16];
        if (!ReadExactly(source, at, header, 8)) break;
        uint64_t size = Be32(header);
        uint64_t headerSize = 8;
        // A size of 1 means that the real one follows as 64 bits, which makes the header 16 bytes
        // long; 0 means that the box runs to the end.
        if (size == 1) {
            if (at + 16 > end || !ReadExactly(source, at + 8, header + 8, 8)) break;
            size = (uint64_t(Be32(header + 8)) << 32) | Be32(header + 12);
            headerSize = 16;
        } else if (size == 0) {
            size = end - at;
        }
        // The size includes the header. A smaller one could keep the loop from advancing, and a
        // larger one would reach past the parent. Each box that is kept therefore lies wholly
        // between start and end.
        if (size < headerSize || size > end - at) break;
        // Only the content is recorded: a box at 100 with size 24 and a short header gives start
        // 108 and size 16.
        boxes.push_back({Be32(header + 4), at + headerSize, size - headerSize});
        at += size;
    }
    return boxes;
}

// Gives the first box of the type, or null. The pointer goes into boxes, so the vector must
// outlive it and stay unchanged.
const Box* FindBox(const std::vector<Box>& boxes, uint32_t type) noexcept
{
    for (const Box& box : boxes) {
        if (box.type == type) return &box;
    }
    return nullptr;
}

// Reads a big-endian number of 0 to 8 bytes from a box's content.
class Cursor
{
public:
    // Keeps a reference, not a copy: the bytes must outlive the cursor.
    explicit Cursor(const std::vector<uint8_t>& bytes) noexcept : m_bytes(bytes) {}
    bool Read(size_t width, uint64_t* value) noexcept
    {
        *value = 0;
        // m_at never passes the size, so the subtraction cannot wrap. A read that does not fit
        // gives 0 and leaves the position alone. A width of 0 succeeds with 0, which is how the
        // optional iloc fields are read when absent.
        if (width > m_bytes.size() - m_at) return false;
        for (size_t i = 0; i < width; ++i) *value = (*value << 8) | m_bytes[m_at++];
        return true;
    }
    size_t At() const noexcept { return m_at; }
    void Skip(size_t count) noexcept { m_at = count > m_bytes.size() - m_at ? m_bytes.size() : m_at + count; }

private:
    const std::vector<uint8_t>& m_bytes;
    size_t m_at = 0;
};

// An item's kind as its infe says: Exif, XMP (mime with that content type) or other.
enum class ItemKind
{
    Other,
    Exif,
    Xmp
};

struct Item
{
    uint32_t id;
    ItemKind kind;
};

// Lists the Exif and XMP items of iinf with their ids; other kinds are dropped. The whole box is
// read into memory once, and its infe boxes are then walked there.
std::vector<Item> ReadItemInfos(ByteSource& source, const Box& iinf)
{
    std::vector<Item> items;
    const std::vector<uint8_t> content = ReadBlock(source, iinf.start, iinf.size);
    if (content.size() < 6) return items;
    // The entry count is only stepped over, 2 bytes in version 0 and 4 later. The walk goes by the
    // boxes themselves.
    const size_t countSize = content[0] == 0 ? 2 : 4;
    const size_t first = 4 + countSize;
    MemoryByteSource memory(content.data(), content.size());
    for (const Box& infe : Boxes(memory, first, content.size())) {
        if (infe.type != FourCc("infe") || infe.size < 12) continue;
        // The boxes were walked in memory, so infe.start is an index into content, not a file
        // offset.
        const uint8_t* p = content.data() + infe.start;
        const uint8_t version = p[0];
        // Entries before version 2 have no four-letter item type.
        if (version < 2) continue;
        const size_t idSize = version == 2 ? 2 : 4;
        // Version and flags, the id, a 2-byte protection index and the type: 12 bytes with a
        // 2-byte id, 14 with a 4-byte one. The first check is thus not enough for the longer id.
        if (infe.size < 4 + idSize + 2 + 4) continue;
        const uint32_t id = idSize == 2 ? Be16(p + 4) : Be32(p + 4);
        const uint8_t* type = p + 4 + idSize + 2;
        ItemKind kind = ItemKind::Other;
        if (std::memcmp(type, "Exif", 4) == 0) kind = ItemKind::Exif;
        if (std::memcmp(type, "mime", 4) == 0) {
            // The name, then the content type, each NUL-terminated.
            const char* names = reinterpret_cast<const char*>(type + 4);
            const size_t left = infe.size - (4 + idSize + 2 + 4);
            // Bounded by what is left of the box, so a name without its NUL cannot lead the search
            // beyond it.
            const std::string rest(names, left);
            const size_t nameEnd = rest.find('\0');
            if (nameEnd != std::string::npos && rest.compare(nameEnd + 1, 19, "application/rdf+xml") == 0)
                kind = ItemKind::Xmp;
        }
        if (kind != ItemKind::Other) items.push_back({id, kind});
    }
    return items;
}

struct Extent
{
    uint64_t offset;
    uint64_t length;
};

// The single extent of each wanted item from iloc, with its construction:
// 0 is an offset in the file, 1 an offset in idat.
struct ItemLocation
{
    uint32_t id;
    int construction;
    Extent extent;
};

// Decodes iloc, whose field widths are set by its own header. Entries have no length of their own,
// so each field must be read, even an unused one, to reach the next entry. The first failed read
// ends the list, and the entries before it are kept.
std::vector<ItemLocation> ReadItemLocations(ByteSource& source, const Box& iloc)
{
    std::vector<ItemLocation> locations;
    const std::vector<uint8_t> content = ReadBlock(source, iloc.start, iloc.size);
    Cursor cursor(content);
    uint64_t versionFlags = 0, sizes = 0, more = 0, count = 0;
    if (!cursor.Read(4, &versionFlags) || !cursor.Read(1, &sizes) || !cursor.Read(1, &more)) return locations;
    const uint64_t version = versionFlags >> 24;
    if (version > 2) return locations;
    // Each half byte is a width in bytes: sizes 0x48 means offsets of 4 bytes and lengths of 8.
    const size_t offsetSize = size_t(sizes >> 4), lengthSize = size_t(sizes & 15), baseSize = size_t(more >> 4);
    // Version 0 has no extent index, so its half byte is ignored and the index reads as width 0.
    const size_t indexSize = version >= 1 ? size_t(more & 15) : 0;
    if (!cursor.Read(version < 2 ? 2 : 4, &count)) return locations;
    for (uint64_t i = 0; i < count && i < uint64_t(kMostParts); ++i) {
        uint64_t id = 0, construction = 0, reference = 0, base = 0, extents = 0;
        if (!cursor.Read(version < 2 ? 2 : 4, &id)) break;
        if (version >= 1 && !cursor.Read(2, &construction)) break;
        if (!cursor.Read(2, &reference) || !cursor.Read(baseSize, &base) || !cursor.Read(2, &extents)) break;
        Extent first{0, 0};
        bool ok = true;
        for (uint64_t e = 0; e < extents && ok; ++e) {
            uint64_t index = 0, offset = 0, length = 0;
            ok = cursor.Read(indexSize, &index) && cursor.Read(offsetSize, &offset) && cursor.Read(lengthSize, &length);
            // Later extents are read only to move the cursor on. An extent's offset is relative to
            // the item's base.
            if (e == 0) first = {base + offset, length};
        }
        if (!ok) break;
        // Metadata items come in one extent.
        if (extents == 1) locations.push_back({uint32_t(id), int(construction & 15), first});
    }
    return locations;
}

// The id of the item pitm names, 2 bytes in version 0 and 4 later; 0 if the box is absent or too
// short.
uint32_t PrimaryItem(ByteSource& source, const std::vector<Box>& metaBoxes)
{
    const Box* pitm = FindBox(metaBoxes, FourCc("pitm"));
    if (pitm == nullptr) return 0;
    const std::vector<uint8_t> content = ReadBlock(source, pitm->start, pitm->size);
    Cursor cursor(content);
    uint64_t versionFlags = 0, id = 0;
    if (!cursor.Read(4, &versionFlags) || !cursor.Read(versionFlags >> 24 == 0 ? 2 : 4, &id)) return 0;
    return static_cast<uint32_t>(id);
}

// The 1-based indexes into ipco of the properties ipma associates with item.
std::vector<uint32_t> PropertiesOf(ByteSource& source, const Box& ipma, uint32_t item)
{
    std::vector<uint32_t> indexes;
    const std::vector<uint8_t> content = ReadBlock(source, ipma.start, ipma.size);
    Cursor cursor(content);
    uint64_t versionFlags = 0, count = 0;
    if (!cursor.Read(4, &versionFlags) || !cursor.Read(4, &count)) return indexes;
    const size_t idSize = versionFlags >> 24 == 0 ? 2 : 4;
    // The lowest flag bit chooses 2-byte associations over 1-byte ones. One bit of each is the
    // essential mark, which leaves 15 or 7 for the index: the byte 0x83 is property 3, marked
    // essential.
    const size_t indexSize = (versionFlags & 1) != 0 ? 2 : 1;
    for (uint64_t i = 0; i < count && i < uint64_t(kMostParts); ++i) {
        uint64_t id = 0, associations = 0;
        if (!cursor.Read(idSize, &id) || !cursor.Read(1, &associations)) break;
        // The associations of other items are read as well, since that is the only way to get past
        // them.
        for (uint64_t a = 0; a < associations; ++a) {
            uint64_t index = 0;
            if (!cursor.Read(indexSize, &index)) return indexes;
            // The top bit marks an essential property.
            if (id == item) indexes.push_back(static_cast<uint32_t>(index & (indexSize == 2 ? 0x7FFF : 0x7F)));
        }
        if (id == item) break;
    }
    return indexes;
}

// The primary image's size (its ispe property): the coded image of a grid or
// a thumbnail has its own.
void ReadImageSize(ByteSource& source, const std::vector<Box>& metaBoxes, PhotoSources& sources)
{
    const Box* iprp = FindBox(metaBoxes, FourCc("iprp"));
    if (iprp == nullptr) return;
    const std::vector<Box> iprpBoxes = Boxes(source, iprp->start, iprp->start + iprp->size);
    const Box* ipco = FindBox(iprpBoxes, FourCc("ipco"));
    const Box* ipma = FindBox(iprpBoxes, FourCc("ipma"));
    if (ipco == nullptr || ipma == nullptr) return;
    // Boxes keeps types it does not know, so a position in this list matches the numbering ipma
    // uses. Filtering the list would shift the indexes.
    const std::vector<Box> properties = Boxes(source, ipco->start, ipco->start + ipco->size);
    for (const uint32_t index : PropertiesOf(source, *ipma, PrimaryItem(source, metaBoxes))) {
        // Index 0 means no property, and one past the end comes from a damaged or cut file.
        if (index == 0 || index > properties.size()) continue;
        const Box& property = properties[index - 1];
        uint8_t ispe[12];
        // The content is version and flags, then width and height, 4 bytes each. The first ispe
        // that can be read wins.
        if (property.type != FourCc("ispe") || property.size < 12 || !ReadExactly(source, property.start, ispe, 12))
            continue;
        sources.containerWidth = Be32(ispe + 4);
        sources.containerHeight = Be32(ispe + 8);
        return;
    }
}

} // namespace

bool ReadJpegProperties(ByteSource& source, DocumentFields& fields)
{
    uint8_t start[2];
    if (!ReadExactly(source, 0, start, 2) || start[0] != 0xFF || start[1] != 0xD8) return false;
    PhotoSources sources;
    uint64_t at = 2;
    for (int part = 0; part < kMostParts; ++part) {
        uint8_t header[4];
        if (!ReadExactly(source, at, header, 4) || header[0] != 0xFF) break;
        const uint8_t marker = header[1];
        // Fill bytes before a marker.
        if (marker == 0xFF) {
            // Moves by one byte only, so that the last 0xFF is read again as the start of the
            // marker. Each fill byte uses up one of the kMostParts steps.
            ++at;
            continue;
        }
        // The scan's data follows: the metadata came before it.
        if (marker == 0xDA || marker == 0xD9) break;
        const uint16_t length = Be16(header + 2);
        // The length counts its own two bytes, so less than 2 is damage and would wrap the
        // subtraction below. A length of 16 means 14 bytes of data at at + 4, and the next marker
        // at at + 18.
        if (length < 2) break;
        if (WantsSegment(marker)) ReadJpegSegment(marker, ReadBlock(source, at + 4, length - 2u), sources);
        at += 2u + length;
    }
    return Finish(sources, fields);
}

bool ReadTiffProperties(ByteSource& source, DocumentFields& fields)
{
    PhotoSources sources;
    // Here the whole file is the TIFF, so the format check is left to ReadTiffMetadata.
    if (!ReadTiffMetadata(source, true, sources)) return false;
    return Finish(sources, fields);
}

bool ReadPngProperties(ByteSource& source, DocumentFields& fields)
{
    static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t signature[8];
    if (!ReadExactly(source, 0, signature, 8) || std::memcmp(signature, kSignature, 8) != 0) return false;
    PhotoSources sources;
    uint64_t at = 8;
    // The walk goes on past the image data up to IEND, as text and Exif chunks may also follow it.
    for (int part = 0; part < kMostParts; ++part) {
        uint8_t header[8];
        if (!ReadExactly(source, at, header, 8)) break;
        const uint32_t length = Be32(header);
        const std::string type(reinterpret_cast<const char*>(header + 4), 4);
        if (type == "IEND") break;
        if (type == "IHDR" || type == "eXIf" || type == "iTXt" || type == "tEXt") {
            const std::vector<uint8_t> data = ReadBlock(source, at + 8, length);
            if (type == "IHDR" && data.size() >= 8) {
                sources.containerWidth = Be32(data.data());
                sources.containerHeight = Be32(data.data() + 4);
            } else if (type == "eXIf") {
                ReadExifBlock(data, sources);
            } else if (!data.empty()) {
                // The keyword, a NUL; then (iTXt) compression flag and method, language and translated keyword.
                const std::string text(data.begin(), data.end());
                const size_t keywordEnd = text.find('\0');
                // Without a NUL the whole chunk counts as the keyword and the value is empty.
                // valueStart never exceeds the text's size, which substr below needs in order not
                // to throw.
                size_t valueStart = keywordEnd == std::string::npos ? text.size() : keywordEnd + 1;
                bool compressed = false;
                // For "Title", NUL, two zero bytes, NUL, NUL, "Sea" the value starts at 6, the
                // language ends at 8 and the translated keyword at 9, so valueStart becomes 10. If
                // either NUL is absent, the value is empty.
                if (type == "iTXt" && valueStart + 2 <= text.size()) {
                    compressed = text[valueStart] != 0;
                    const size_t languageEnd = text.find('\0', valueStart + 2);
                    const size_t translatedEnd =
                        languageEnd == std::string::npos ? std::string::npos : text.find('\0', languageEnd + 1);
                    valueStart = translatedEnd == std::string::npos ? text.size() : translatedEnd + 1;
                }
                const std::string keyword = text.substr(0, keywordEnd);
                // Compressed text is not inflated; it counts as empty.
                const std::string value = compressed ? std::string() : text.substr(valueStart);
                if (keyword == "XML:com.adobe.xmp") ReadXmp(value, sources.xmp);
                // PNG's own text keywords, as the least preferred source.
                if (keyword == "Title") Offer(sources.iptc.title, value);
                if (keyword == "Author") Offer(sources.iptc.creator, value);
                if (keyword == "Description") Offer(sources.iptc.summary, value);
                if (keyword == "Copyright") Offer(sources.iptc.copyright, value);
                if (keyword == "Comment") Offer(sources.iptc.comment, value);
            }
        }
        // Length, type and checksum take 12 bytes besides the data. The sum is done in 64 bits, so
        // a huge length cannot wrap it and send the walk backwards.
        at += 12ull + length;
    }
    return Finish(sources, fields);
}

bool ReadWebpProperties(ByteSource& source, DocumentFields& fields)
{
    uint8_t header[12];
    if (!ReadExactly(source, 0, header, 12) || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WEBP", 4) != 0)
        return false;
    PhotoSources sources;
    // The RIFF size counts from byte 8. The smaller limit holds, so neither data after the RIFF
    // block nor a size beyond the file is walked.
    const uint64_t end = std::min<uint64_t>(source.Size(), 8ull + Le32(header + 4));
    uint64_t at = 12;
    for (int part = 0; part < kMostParts && at + 8 <= end; ++part) {
        uint8_t chunk[8];
        if (!ReadExactly(source, at, chunk, 8)) break;
        const std::string type(reinterpret_cast<const char*>(chunk), 4);
        const uint32_t length = Le32(chunk + 4);
        if (type == "VP8X" || type == "EXIF" || type == "XMP " || type == "VP8 " || type == "VP8L") {
            // Metadata chunks are read whole, the others only up to 16 bytes: their dimensions are
            // at the front, and the image data would be wasted or exceed the block limit.
            const std::vector<uint8_t> data =
                ReadBlock(source, at + 8, std::min<uint32_t>(length, type == "EXIF" || type == "XMP " ? length : 16));
            if (type == "VP8X" && data.size() >= 10) {
                // The canvas is stored as 24-bit little-endian numbers, each one less than the
                // size: 7F 07 00 is 1919, so the width is 1920.
                sources.containerWidth = 1 + (data[4] | (data[5] << 8) | (uint32_t(data[6]) << 16));
                sources.containerHeight = 1 + (data[7] | (data[8] << 8) | (uint32_t(data[9]) << 16));
            } else if (type == "VP8 " && data.size() >= 10 && sources.containerWidth == 0) {
                // The frame tag and start code fill the first 6 bytes. The upper two bits of each
                // number are a scale, not part of the size.
                sources.containerWidth = (data[6] | (data[7] << 8)) & 0x3FFF;
                sources.containerHeight = (data[8] | (data[9] << 8)) & 0x3FFF;
            } else if (type == "VP8L" && data.size() >= 5 && data[0] == 0x2F && sources.containerWidth == 0) {
                // After the signature byte come 14 bits of width and 14 of height, lowest bits
                // first, each stored less one.
                const uint32_t bits = Le32(data.data() + 1);
                sources.containerWidth = (bits & 0x3FFF) + 1;
                sources.containerHeight = ((bits >> 14) & 0x3FFF) + 1;
            } else if (type == "EXIF") {
                ReadExifBlock(data, sources);
            } else if (type == "XMP ") {
                ReadXmpBlock(data.data(), data.size(), sources);
            }
        }
        // Chunks are padded to an even length that the size field leaves out: 5 bytes of data move
        // the walk by 14.
        at += 8ull + length + (length & 1);
    }
    return Finish(sources, fields);
}

bool ReadHeifProperties(ByteSource& source, DocumentFields& fields)
{
    const std::vector<Box> top = Boxes(source, 0, source.Size());
    if (top.empty() || top.front().type != FourCc("ftyp")) return false;
    const Box* meta = FindBox(top, FourCc("meta"));
    PhotoSources sources;
    // A file without metadata boxes is still of the format, so this returns true, as does the exit
    // for absent item tables below.
    if (meta == nullptr || meta->size < 4) return Finish(sources, fields);
    // meta is a full box: its version and flags come first.
    const std::vector<Box> metaBoxes = Boxes(source, meta->start + 4, meta->start + meta->size);
    ReadImageSize(source, metaBoxes, sources);
    const Box* iinf = FindBox(metaBoxes, FourCc("iinf"));
    const Box* iloc = FindBox(metaBoxes, FourCc("iloc"));
    const Box* idat = FindBox(metaBoxes, FourCc("idat"));
    if (iinf == nullptr || iloc == nullptr) return Finish(sources, fields);
    const std::vector<Item> items = ReadItemInfos(source, *iinf);
    // iinf tells what an item is and iloc where it lies; the two are joined by id. ReadItemInfos
    // kept only Exif and XMP, so the image items find no partner and are not read.
    for (const ItemLocation& location : ReadItemLocations(source, *iloc)) {
        for (const Item& item : items) {
            if (item.id != location.id) continue;
            uint64_t offset = location.extent.offset;
            // These offsets count from the start of idat's content and become file offsets here.
            // Other constructions, such as an offset into another item, are passed over.
            if (location.construction == 1) {
                if (idat == nullptr || offset > idat->size) continue;
                offset += idat->start;
            } else if (location.construction != 0) {
                continue;
            }
            const std::vector<uint8_t> data = ReadBlock(source, offset, location.extent.length);
            if (item.kind == ItemKind::Xmp) {
                ReadXmpBlock(data.data(), data.size(), sources);
            } else if (data.size() > 4) {
                // The Exif item starts with the offset of its TIFF header after these 4 bytes.
                const uint32_t skip = Be32(data.data());
                // The subtraction is covered by the size check above. With a skip of 6, for an
                // "Exif" prefix and its two NULs, the TIFF starts at byte 10; with 0,
                // ReadExifBlock removes such a prefix itself.
                if (skip <= data.size() - 4)
                    ReadExifBlock(std::vector<uint8_t>(data.begin() + 4 + skip, data.end()), sources);
            }
        }
    }
    return Finish(sources, fields);
}
