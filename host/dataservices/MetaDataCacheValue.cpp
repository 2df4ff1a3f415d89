/*
 * Packs one cached metadata read into a flat run of bytes and unpacks it again. A 16-byte header
 * stands before a payload that holds the format name and then the records one after another,
 * without padding. Encoding fills the header last, once the payload is complete; decoding checks
 * the header first and parses the payload after its checksum matches. Both sides must walk the
 * same fields in the same order and widths, so a change to one needs the same change in the other
 * and a new kValueLayout.
 */
#include "MetaDataCacheValue.h"
#include <cstring>
#include <iterator>
#include "KXPropertyTable.h"
#include "host/query/TagFields.h"

namespace {

// Raised with any change of the layout below.
constexpr uint16_t kValueLayout = 1;
// A record whose key is a tag field by its own name: the name follows.
constexpr uint8_t kNamedKey = UINT8_MAX;
static_assert(std::size(kPropertyTable) <= kNamedKey, "a row's index is never kNamedKey");
// Takes the place of the name's length, so that a null name stays distinct from an empty one,
// whose length is 0.
constexpr uint16_t kNoFormatName = UINT16_MAX;

// layout, record count, payload bytes, checksum of the key's digest and the payload.
constexpr size_t kHeaderBytes = 2 + 2 + 4 + 8;

class ValueWriter
{
public:
    explicit ValueWriter(CachedValueBytes& bytes) noexcept : m_bytes(bytes) {}
    template <class T>
    void Put(T value)
    {
        const size_t at = m_bytes.size();
        // resize may move the buffer, so the old size is kept as an offset and data() is asked for
        // afterwards.
        m_bytes.resize(at + sizeof(T));
        std::memcpy(m_bytes.data() + at, &value, sizeof(T));
    }
    // Writes no count: the caller puts it first, in 16 bits for names and 32 for a record's text.
    void PutUnits(const wchar_t* units, size_t count)
    {
        const size_t at = m_bytes.size();
        m_bytes.resize(at + count * sizeof(wchar_t));
        std::memcpy(m_bytes.data() + at, units, count * sizeof(wchar_t));
    }

private:
    CachedValueBytes& m_bytes;
};

// Every read is checked against the end: a value cut short fails, never reads past.
class ValueReader
{
public:
    ValueReader(const uint8_t* bytes, size_t size) noexcept : m_at(bytes), m_end(bytes + size) {}
    template <class T>
    bool Get(T& value) noexcept
    {
        if (static_cast<size_t>(m_end - m_at) < sizeof(T)) return false;
        std::memcpy(&value, m_at, sizeof(T));
        m_at += sizeof(T);
        return true;
    }
    bool GetUnits(size_t count, std::wstring& text)
    {
        // Dividing what is left keeps a huge count from overflowing a multiplication, and the test
        // comes before resize, so a damaged length allocates nothing. With 10 bytes left and a
        // 2-byte wchar_t, 5 units pass and 6 fail.
        if (static_cast<size_t>(m_end - m_at) / sizeof(wchar_t) < count) return false;
        text.resize(count);
        std::memcpy(text.data(), m_at, count * sizeof(wchar_t));
        m_at += count * sizeof(wchar_t);
        return true;
    }
    bool AtEnd() const noexcept { return m_at == m_end; }

private:
    const uint8_t* m_at;
    const uint8_t* m_end;
};

// The header is outside the sum: DecodeCachedValue compares layout and payload size itself, and a
// wrong count shows when the records do not end exactly where the payload does.
uint64_t ChecksumOf(uint64_t keyDigest, const uint8_t* payload, size_t size) noexcept
{
    return ContinueDigest(ContinueDigest(kDigestStart, &keyDigest, sizeof(keyDigest)), payload, size);
}

// The constant a decoded key stands for: a table row's, or a requested tag field's; null for neither.
const wchar_t* KeyConstant(uint8_t row, const std::wstring& name, const std::vector<const PropertyEntry*>& fields)
{
    if (row != kNamedKey) {
        if (row >= std::size(kPropertyTable) || !IsStoredKey(kPropertyTable[row])) return nullptr;
        return kPropertyTable[row].wideKey;
    }
    for (const PropertyEntry* field : fields) {
        // Hands out the field's own constant, since name is a local of DecodeRecord and its buffer
        // is gone when that returns.
        if (name == field->wideKey) return field->wideKey;
    }
    return nullptr;
}

bool DecodeRecord(ValueReader& reader, const std::vector<const PropertyEntry*>& fields, MetaDataPropertyRecord& record)
{
    uint8_t row = 0;
    uint8_t kind = 0;
    std::wstring name;
    uint16_t nameLength = 0;
    if (!reader.Get(row)) return false;
    if (row == kNamedKey && !(reader.Get(nameLength) && reader.GetUnits(nameLength, name))) return false;
    if (!reader.Get(kind)) return false;
    record.key = KeyConstant(row, name, fields);
    if (record.key == nullptr) return false;
    // A byte that matches no case below leaves the switch and fails the record.
    record.kind = static_cast<MetaDataPropertyRecord::Kind>(kind);
    record.number = 0;
    switch (record.kind) {
    case MetaDataPropertyRecord::Kind::String: {
        uint32_t length = 0;
        return reader.Get(length) && reader.GetUnits(length, record.text);
    }
    case MetaDataPropertyRecord::Kind::Long:
    case MetaDataPropertyRecord::Kind::Int64:
    case MetaDataPropertyRecord::Kind::DateTime: return reader.Get(record.number);
    case MetaDataPropertyRecord::Kind::Double: return reader.Get(record.decimal);
    }
    return false;
}

} // namespace

uint64_t ContinueDigest(uint64_t digest, const void* bytes, size_t size) noexcept
{
    const auto* at = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i) digest = (digest ^ at[i]) * 1099511628211ull;
    return digest;
}

CachedValueBytes EncodeCachedValue(uint64_t keyDigest, const MetaDataPropertyRecords& records,
                                   const wchar_t* formatName)
{
    CachedValueBytes bytes(kHeaderBytes);
    ValueWriter writer(bytes);
    if (formatName == nullptr) {
        writer.Put(kNoFormatName);
    } else {
        const size_t length = std::wcslen(formatName);
        writer.Put(static_cast<uint16_t>(length));
        writer.PutUnits(formatName, length);
    }
    for (const MetaDataPropertyRecord& record : records) {
        const std::optional<uint8_t> row = StoredKeyRow(record.key);
        writer.Put(row.value_or(kNamedKey));
        if (!row) {
            const size_t length = std::wcslen(record.key);
            writer.Put(static_cast<uint16_t>(length));
            writer.PutUnits(record.key, length);
        }
        writer.Put(static_cast<uint8_t>(record.kind));
        switch (record.kind) {
        case MetaDataPropertyRecord::Kind::String:
            writer.Put(static_cast<uint32_t>(record.text.size()));
            writer.PutUnits(record.text.data(), record.text.size());
            break;
        case MetaDataPropertyRecord::Kind::Long:
        case MetaDataPropertyRecord::Kind::Int64:
        case MetaDataPropertyRecord::Kind::DateTime: writer.Put(record.number); break;
        case MetaDataPropertyRecord::Kind::Double: writer.Put(record.decimal); break;
        }
    }
    // With a 2-byte wchar_t, no format name and one String record "Rock" under a table row make 2
    // + 1 + 1 + 4 + 8 = 16 payload bytes, 32 in all.
    const uint16_t count = static_cast<uint16_t>(records.size());
    const uint32_t payload = static_cast<uint32_t>(bytes.size() - kHeaderBytes);
    const uint64_t checksum = ChecksumOf(keyDigest, bytes.data() + kHeaderBytes, payload);
    std::memcpy(bytes.data(), &kValueLayout, 2);
    std::memcpy(bytes.data() + 2, &count, 2);
    std::memcpy(bytes.data() + 4, &payload, 4);
    std::memcpy(bytes.data() + 8, &checksum, 8);
    return bytes;
}

bool DecodeCachedValue(uint64_t keyDigest, const uint8_t* bytes, size_t size, MetaDataPropertyRecords& records,
                       std::wstring& formatName, bool& hasFormatName)
{
    records.clear();
    ValueReader header(bytes, size);
    uint16_t layout = 0;
    uint16_t count = 0;
    uint32_t payload = 0;
    uint64_t checksum = 0;
    if (!(header.Get(layout) && header.Get(count) && header.Get(payload) && header.Get(checksum))) return false;
    // The four reads above took 16 bytes, so the subtraction cannot wrap. This test must come
    // before the checksum, which reads as many bytes as payload says.
    if (layout != kValueLayout || payload != size - kHeaderBytes) return false;
    if (checksum != ChecksumOf(keyDigest, bytes + kHeaderBytes, payload)) return false;

    ValueReader reader(bytes + kHeaderBytes, payload);
    uint16_t nameLength = 0;
    if (!reader.Get(nameLength)) return false;
    hasFormatName = nameLength != kNoFormatName;
    formatName.clear();
    if (hasFormatName && !reader.GetUnits(nameLength, formatName)) return false;
    const std::vector<const PropertyEntry*> fields = RequestedTagFields();
    records.resize(count);
    for (MetaDataPropertyRecord& record : records) {
        if (!DecodeRecord(reader, fields, record)) {
            records.clear();
            return false;
        }
    }
    // Bytes left over mean that the count is too low for this payload, so the value is refused as
    // a whole.
    if (reader.AtEnd()) return true;
    records.clear();
    return false;
}
