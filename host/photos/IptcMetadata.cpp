/*
 * Walks two nested record formats into one DocumentFields: ReadPhotoshopResources looks for the
 * IPTC resource and hands its bytes to ReadIptc, which also works on a bare IIM block. Both check
 * a length against the bytes left before they use it. Damaged or cut input ends the walk quietly,
 * and the fields read before it stay.
 */
#include "IptcMetadata.h"
#include <string>
#include "ByteOrder.h"
#include "PhotoText.h"

namespace {

constexpr uint8_t kTagMarker = 0x1C;
constexpr uint8_t kApplicationRecord = 2;
constexpr uint16_t kIptcResource = 0x0404;

} // namespace

void ReadIptc(const uint8_t* bytes, size_t size, DocumentFields& iptc)
{
    FieldValues keywords;
    for (size_t at = 0; at + 5 <= size && bytes[at] == kTagMarker;) {
        const uint8_t record = bytes[at + 1];
        const uint8_t dataSet = bytes[at + 2];
        const uint16_t length = Be16(bytes + at + 3);
        // Extended lengths (the top bit) belong to no text field.
        if ((length & 0x8000) != 0 || length > size - at - 5) break;
        const uint8_t* data = bytes + at + 5;
        if (record == kApplicationRecord) {
            std::string text = TextOf8Bit(data, length);
            switch (dataSet) {
            case 5: Offer(iptc.title, std::move(text)); break;
            case 80: Offer(iptc.creator, std::move(text)); break;
            case 116: Offer(iptc.copyright, std::move(text)); break;
            case 120: Offer(iptc.summary, std::move(text)); break;
            case 25: keywords.push_back(std::move(text)); break;
            default: break;
            }
        }
        at += 5 + length;
    }
    // The keyword data set repeats with one keyword in each, so they are gathered and offered as
    // one list, even after an early break.
    Offer(iptc.keywords, std::move(keywords));
}

void ReadPhotoshopResources(const uint8_t* bytes, size_t size, DocumentFields& iptc)
{
    // "8BIM", the id, a Pascal name padded to an even length, the size, the data padded likewise.
    for (size_t at = 0; at + 7 <= size && std::string(reinterpret_cast<const char*>(bytes + at), 4) == "8BIM";) {
        const uint16_t id = Be16(bytes + at + 4);
        // The name's length byte is padded along with it: an empty name takes (0 + 2) & ~1 = 2
        // bytes, one of 3 letters takes 4.
        size_t next = at + 6 + ((bytes[at + 6] + 2) & ~size_t(1));
        if (next + 4 > size) return;
        const uint32_t length = Be32(bytes + next);
        next += 4;
        if (length > size - next) return;
        if (id == kIptcResource) {
            ReadIptc(bytes + next, length, iptc);
            return;
        }
        at = next + length + (length & 1);
    }
}
