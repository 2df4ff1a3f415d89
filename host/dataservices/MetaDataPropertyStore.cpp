#include "MetaDataPropertyStore.h"
#include <cstring>
#include <cstdint>
#include <cwchar>
#include <iterator>
#include <new>
#include <optional>
#include "KXPropertyTable.h"
#include "host/values/HostValues.h"
#include "support/HResult.h"

namespace {

double DoubleOfBits(LONGLONG bits) noexcept
{
    double number = 0;
    std::memcpy(&number, &bits, sizeof(number));
    return number;
}

} // namespace

MetaDataPropertyStore::Unpacked MetaDataPropertyStore::Unpack() const
{
    return Unpacked{std::vector<Entry>(Entries(), Entries() + m_count),
                    std::vector<wchar_t>(Texts(), Texts() + m_textUnits)};
}

void MetaDataPropertyStore::Pack(const Unpacked& unpacked)
{
    const size_t entryBytes = unpacked.entries.size() * sizeof(Entry);
    const size_t bytes = entryBytes + unpacked.texts.size() * sizeof(wchar_t);
    std::unique_ptr<Entry, BlockDeleter> block(bytes == 0 ? nullptr : static_cast<Entry*>(std::malloc(bytes)));
    if (bytes != 0 && !block) throw std::bad_alloc();
    if (entryBytes != 0) std::memcpy(block.get(), unpacked.entries.data(), entryBytes);
    if (!unpacked.texts.empty()) {
        std::wmemcpy(reinterpret_cast<wchar_t*>(block.get() + unpacked.entries.size()), unpacked.texts.data(),
                     unpacked.texts.size());
    }
    m_block = std::move(block);
    m_count = static_cast<uint32_t>(unpacked.entries.size());
    m_textUnits = static_cast<uint32_t>(unpacked.texts.size());
}

const wchar_t* MetaDataPropertyStore::KeyOf(const Entry& entry) const noexcept
{
    return entry.kind == Kind::Value ? m_setValues[entry.low].key.Get() : kPropertyTable[entry.keyIndex].wideKey;
}

size_t MetaDataPropertyStore::KeyLength(const Entry& entry) const noexcept
{
    return entry.kind == Kind::Value ? ::SysStringLen(m_setValues[entry.low].key.Get()) : std::wcslen(KeyOf(entry));
}

bool MetaDataPropertyStore::Matches(const Entry& entry, const wchar_t* key, size_t length) const noexcept
{
    const wchar_t* const stored = KeyOf(entry);
    if (entry.kind == Kind::Value) {
        return KeyLength(entry) == length && std::wmemcmp(stored, key, length) == 0;
    }
    // A constant ends at its NUL, which no unit of a longer key may pass.
    for (size_t i = 0; i < length; ++i) {
        if (stored[i] == L'\0' || stored[i] != key[i]) return false;
    }
    return stored[length] == L'\0';
}

template <class EntryType>
EntryType* MetaDataPropertyStore::Find(EntryType* entries, size_t count, const wchar_t* key,
                                       size_t length) const noexcept
{
    for (size_t i = 0; i < count; ++i) {
        if (Matches(entries[i], key, length)) return &entries[i];
    }
    return nullptr;
}

void MetaDataPropertyStore::FreeSlot(const Entry& entry) noexcept
{
    if (entry.kind != Kind::Value) return;
    SetProperty& slot = m_setValues[entry.low];
    slot.value.Reset();
    slot.key.Reset();
}

uint32_t MetaDataPropertyStore::PoolText(Unpacked& unpacked, const wchar_t* text, size_t length)
{
    for (const Entry& entry : unpacked.entries) {
        if (entry.kind == Kind::String && entry.high == length &&
            std::wmemcmp(unpacked.texts.data() + entry.low, text, length) == 0) {
            return entry.low;
        }
    }
    const auto offset = static_cast<uint32_t>(unpacked.texts.size());
    unpacked.texts.insert(unpacked.texts.end(), text, text + length);
    unpacked.texts.push_back(L'\0');
    return offset;
}

void MetaDataPropertyStore::StoreRecords(MetaDataPropertyRecords& records)
{
    Unpacked unpacked = Unpack();
    // Slots of values that records replace are freed once the new block stands.
    std::vector<Entry> replaced;
    size_t textUnits = 0;
    for (const MetaDataPropertyRecord& record : records) {
        if (record.kind == MetaDataPropertyRecord::Kind::String) textUnits += record.text.size() + 1;
    }
    unpacked.texts.reserve(unpacked.texts.size() + textUnits);
    unpacked.entries.reserve(unpacked.entries.size() + records.size());
    std::vector<const MetaDataPropertyRecord*> keyedOwn;
    for (const MetaDataPropertyRecord& record : records) {
        const std::optional<uint8_t> row = StoredKeyRow(record.key);
        if (!row) {
            keyedOwn.push_back(&record);
            continue;
        }
        const uint8_t keyIndex = *row;
        const wchar_t* const key = kPropertyTable[keyIndex].wideKey;
        Entry* entry = Find(unpacked.entries.data(), unpacked.entries.size(), key, std::wcslen(key));
        if (entry == nullptr) {
            unpacked.entries.push_back(Entry{keyIndex, Kind::Long, 0, 0, 0});
            entry = &unpacked.entries.back();
        } else {
            if (entry->kind == Kind::Value) replaced.push_back(*entry);
            entry->keyIndex = keyIndex;
        }
        if (record.kind == MetaDataPropertyRecord::Kind::String) {
            // The entry is no String while the texts are searched, so it never finds itself.
            entry->kind = Kind::Long;
            entry->low = PoolText(unpacked, record.text.data(), record.text.size());
            entry->high = static_cast<uint32_t>(record.text.size());
            entry->kind = Kind::String;
            continue;
        }
        auto number = static_cast<ULONGLONG>(record.number);
        switch (record.kind) {
        case MetaDataPropertyRecord::Kind::Long: entry->kind = Kind::Long; break;
        case MetaDataPropertyRecord::Kind::Int64: entry->kind = Kind::Int64; break;
        case MetaDataPropertyRecord::Kind::Double:
            entry->kind = Kind::Double;
            std::memcpy(&number, &record.decimal, sizeof(number));
            break;
        default: entry->kind = Kind::DateTime; break;
        }
        entry->low = static_cast<uint32_t>(number);
        entry->high = static_cast<uint32_t>(number >> 32);
    }
    Pack(unpacked);
    for (const Entry& entry : replaced) FreeSlot(entry);
    // A key of no row is kept as a value of its own: a query names few such keys.
    for (const MetaDataPropertyRecord* record : keyedOwn) {
        Microsoft::WRL::ComPtr<IKXValue> value;
        if (FAILED(MakeMetaDataPropertyValue(*record, &value))) throw std::bad_alloc();
        kx::UniqueBstr key(::SysAllocString(record->key));
        if (!key) throw std::bad_alloc();
        SetValue(key.Get(), value.Get());
    }
    records.clear();
}

void MetaDataPropertyStore::SetValue(BSTR key, IKXValue* value)
{
    const size_t length = ::SysStringLen(key);
    Unpacked unpacked = Unpack();
    Entry* entry = Find(unpacked.entries.data(), unpacked.entries.size(), key, length);
    if (value == nullptr) {
        if (entry == nullptr) return;
        const Entry removed = *entry;
        unpacked.entries.erase(unpacked.entries.begin() + (entry - unpacked.entries.data()));
        Pack(unpacked);
        FreeSlot(removed);
        return;
    }
    if (entry != nullptr && entry->kind == Kind::Value) {
        m_setValues[entry->low].value = value;
        return;
    }
    kx::UniqueBstr copy(::SysAllocStringLen(key, static_cast<UINT>(length)));
    if (!copy) throw std::bad_alloc();
    m_setValues.push_back(SetProperty{std::move(copy), value});
    const auto slot = static_cast<uint32_t>(m_setValues.size() - 1);
    if (entry == nullptr) {
        unpacked.entries.push_back(Entry{0, Kind::Value, 0, slot, 0});
    } else {
        entry->kind = Kind::Value;
        entry->low = slot;
        entry->high = 0;
    }
    Pack(unpacked);
}

HRESULT MetaDataPropertyStore::GetValue(const wchar_t* key, size_t length, IKXValue** value) const noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, value);
    *value = nullptr;
    const Entry* entry = Find(Entries(), m_count, key, length);
    if (entry == nullptr) return S_FALSE;
    const auto number = static_cast<LONGLONG>((static_cast<ULONGLONG>(entry->high) << 32) | entry->low);
    switch (entry->kind) {
    case Kind::String: return MakeHostStringValue(Texts() + entry->low, value);
    case Kind::Long: return MakeHostLongValue(static_cast<long>(number), value);
    case Kind::Int64: return MakeHostInt64Value(number, value);
    case Kind::DateTime: return MakeHostDateTimeValue(number, value);
    case Kind::Double: return MakeHostDoubleValue(DoubleOfBits(number), value);
    case Kind::Value: break;
    }
    const Microsoft::WRL::ComPtr<IKXValue>& stored = m_setValues[entry->low].value;
    *value = stored.Get();
    (*value)->AddRef();
    return S_OK;
}

void MetaDataPropertyStore::SetFormatName(BSTR name)
{
    if (name == nullptr) {
        m_formatOffset = kNoFormatName;
        return;
    }
    const size_t length = ::SysStringLen(name);
    Unpacked unpacked = Unpack();
    const auto offset = static_cast<uint32_t>(unpacked.texts.size());
    unpacked.texts.insert(unpacked.texts.end(), name, name + length);
    unpacked.texts.push_back(L'\0');
    Pack(unpacked);
    m_formatOffset = offset;
    m_formatLength = static_cast<uint32_t>(length);
}

HRESULT MetaDataPropertyStore::CopyFormatName(BSTR* name) const noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, name);
    *name = nullptr;
    if (m_formatOffset == kNoFormatName) return S_OK;
    *name = ::SysAllocStringLen(Texts() + m_formatOffset, m_formatLength);
    RETURN_IF_NULL_ALLOC(*name);
    return S_OK;
}

HRESULT MetaDataPropertyStore::CopyKey(size_t index, BSTR* key) const noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, key);
    const Entry& entry = Entries()[index];
    *key = ::SysAllocStringLen(KeyOf(entry), static_cast<UINT>(KeyLength(entry)));
    RETURN_IF_NULL_ALLOC(*key);
    return S_OK;
}
