// The properties of one metadata object, kept compactly, since every result
// of a query keeps its file's metadata: records as plain 12-byte entries
// followed by their texts in one heap block, sized exactly whenever it
// changes (twice per file), and values set from outside as references. A host
// value is made from a record each time one is asked for, so a kept object
// holds no value object for a record.
#pragma once
#include <windows.h>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>
#include <wrl/client.h>
#include "KXValues.h"
#include "MetaDataPropertyRecord.h"
#include "support/UniqueResource.h"

class MetaDataPropertyStore
{
public:
    // Takes the records over; a key stored before is replaced. The keys of
    // records are the kMetaData constants of KXPropertyKeys.h, kept compactly;
    // a key of no table row (a tag field by its own name) is kept as a value,
    // as SetValue keeps it. Throws std::bad_alloc.
    void StoreRecords(MetaDataPropertyRecords& records);
    // Stores value under a copy of key (a BSTR); a null value removes the key.
    // Throws std::bad_alloc.
    void SetValue(BSTR key, IKXValue* value);
    // A new value, or the stored one, with a reference for the caller; S_FALSE
    // and no value for a key that is not stored.
    HRESULT GetValue(const wchar_t* key, size_t length, IKXValue** value) const noexcept;

    // The format name is kept with the texts too; null until set. Throws std::bad_alloc.
    void SetFormatName(BSTR name);
    HRESULT CopyFormatName(BSTR* name) const noexcept;

    size_t Count() const noexcept { return m_count; }
    // The key at index (below Count), as a new BSTR.
    HRESULT CopyKey(size_t index, BSTR* key) const noexcept;

private:
    enum class Kind : uint8_t
    {
        String,
        Long,
        Int64,
        DateTime,
        Double,
        Value
    };
    struct Entry
    {
        uint8_t keyIndex; // the key's row in kPropertyTable; a Value's key is its slot's
        Kind kind;
        uint16_t unused;
        // String: offset and length of the NUL-terminated text; Value: the
        // slot in m_setValues and 0; Long, Int64, DateTime: the low and high halves
        // (of the bits, for a Double).
        uint32_t low;
        uint32_t high;
    };
    static_assert(sizeof(Entry) == 12);
    // What a change works on: the block taken apart, then packed again.
    struct Unpacked
    {
        std::vector<Entry> entries;
        std::vector<wchar_t> texts;
    };
    struct SetProperty
    {
        kx::UniqueBstr key;
        Microsoft::WRL::ComPtr<IKXValue> value;
    };
    // The block lives as long as its result: it bypasses the reading thread's block cache.
    struct BlockDeleter
    {
        void operator()(Entry* block) const noexcept { std::free(block); }
    };

    const Entry* Entries() const noexcept { return m_block.get(); }
    const wchar_t* Texts() const noexcept { return reinterpret_cast<const wchar_t*>(m_block.get() + m_count); }
    Unpacked Unpack() const;
    void Pack(const Unpacked& unpacked);

    const wchar_t* KeyOf(const Entry& entry) const noexcept;
    size_t KeyLength(const Entry& entry) const noexcept;
    bool Matches(const Entry& entry, const wchar_t* key, size_t length) const noexcept;
    template <class EntryType>
    EntryType* Find(EntryType* entries, size_t count, const wchar_t* key, size_t length) const noexcept;
    // A Value entry's slot is freed when the entry takes a record or goes.
    void FreeSlot(const Entry& entry) noexcept;
    // The offset of text among the texts: an equal text stored before (a title
    // is often the title-or-file-name as well), or the text appended.
    static uint32_t PoolText(Unpacked& unpacked, const wchar_t* text, size_t length);

    std::unique_ptr<Entry, BlockDeleter> m_block;
    uint32_t m_count = 0;
    uint32_t m_textUnits = 0;
    std::vector<SetProperty> m_setValues;
    static constexpr uint32_t kNoFormatName = UINT32_MAX;
    uint32_t m_formatOffset = kNoFormatName;
    uint32_t m_formatLength = 0;
};
