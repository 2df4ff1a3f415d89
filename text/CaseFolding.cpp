#include "text/CaseFolding.h"
#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include "text/AutoObjectDeleter.h"

namespace {

// Constructed ahead of default-priority static objects so that their
// constructors may fold, and for the same reason destroyed after them.
__attribute__((init_priority(101))) const CFullCaseFoldingMapping g_moduleCaseFoldingMapping;

// Short sources fold without touching the heap.
constexpr size_t kStackBufferBytes = 512;

bool IsHighSurrogate(KXCHAR unit) noexcept
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(KXCHAR unit) noexcept
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

int32_t UnitCount(int32_t codePoint) noexcept
{
    return codePoint < 0x10000 ? 1 : 2;
}

// Writes codePoint as one or two units; returns how many.
int32_t EncodeCodePoint(int32_t codePoint, KXCHAR* units) noexcept
{
    if (ToSurrogatePair(codePoint, units[0], units[1])) return 2;
    units[0] = static_cast<KXCHAR>(codePoint);
    return 1;
}

// A private mapping for folds after the module-wide one was destroyed; null
// when it cannot be built.
CFullCaseFoldingMapping* CreateMapping() noexcept
{
    try {
        return new CFullCaseFoldingMapping();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

const CFullCaseFoldingMapping* ModuleCaseFoldingMapping() noexcept
{
    return &g_moduleCaseFoldingMapping;
}

bool ToSurrogatePair(int32_t codePoint, KXCHAR& high, KXCHAR& low) noexcept
{
    high = 0;
    low = 0;
    if (codePoint < 0x10000) return false;
    high = static_cast<KXCHAR>(0xD800 + ((codePoint - 0x10000) >> 10));
    low = static_cast<KXCHAR>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    return true;
}

bool FoldCaseToBuffer(const KXCHAR* source, int32_t sourceLength, KXCHAR* destination, int32_t capacity,
                      const CFullCaseFoldingMapping* mapping) noexcept
{
    if (source == nullptr || destination == nullptr || capacity <= 0) return false;

    CAutoObjectDeleter<CFullCaseFoldingMapping> privateMapping;
    if (CFullCaseFoldingMapping::s_bDestroyed) {
        privateMapping.Reset(CreateMapping());
        mapping = privateMapping.Get();
    }
    if (mapping == nullptr) return false;

    // The zero fill also terminates every prefix written below.
    std::fill_n(destination, capacity, KXCHAR(0));

    int32_t written = 0;
    for (int32_t i = 0; i < sourceLength;) {
        const KXCHAR unit = source[i];
        // ASCII folds only A-Z, one unit to one: most text takes this path, without the table.
        if (unit < 0x80) {
            if (capacity - written < 2) return false;
            destination[written++] = unit >= 'A' && unit <= 'Z' ? static_cast<KXCHAR>(unit + ('a' - 'A')) : unit;
            ++i;
            continue;
        }
        const KXCHAR next = i + 1 < sourceLength ? source[i + 1] : KXCHAR(0);
        const bool isPair = IsHighSurrogate(unit) && IsLowSurrogate(next);
        const int32_t consumed = isPair ? 2 : 1;
        const int32_t character = isPair ? 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00) : unit;

        int32_t first = 0;
        int32_t second = 0;
        const bool isMapped = mapping->Lookup(character, first, second);
        const int32_t outputLength = isMapped ? UnitCount(first) + (second != 0 ? UnitCount(second) : 0) : consumed;
        if (capacity - written < outputLength + 1) return false;

        KXCHAR* output = destination + written;
        if (isMapped) {
            output += EncodeCodePoint(first, output);
            if (second != 0) EncodeCodePoint(second, output);
        } else {
            output[0] = unit;
            if (isPair) output[1] = next;
        }
        written += outputLength;
        i += consumed;
    }
    return true;
}

bool FoldCase(const KXString& source, KXString& folded)
{
    // Every unit folds to at most two; the capacity must also fit its int32_t.
    const size_t length = source.size();
    if (length > (static_cast<size_t>(std::numeric_limits<int32_t>::max()) - 1) / 2) {
        folded.clear();
        return false;
    }
    const size_t capacity = 2 * length + 1;

    KXCHAR stackBuffer[kStackBufferBytes / sizeof(KXCHAR)];
    std::unique_ptr<KXCHAR[]> heapBuffer;
    KXCHAR* buffer = stackBuffer;
    // The fold fills the buffer itself: it needs no filling first.
    if (capacity * sizeof(KXCHAR) > kStackBufferBytes) {
        heapBuffer.reset(new (std::nothrow) KXCHAR[capacity]);
        if (!heapBuffer) {
            folded.clear();
            return false;
        }
        buffer = heapBuffer.get();
    }
    // A fold that writes nothing (no mapping) leaves the empty text.
    buffer[0] = 0;

    const bool complete = FoldCaseToBuffer(source.data(), static_cast<int32_t>(length), buffer,
                                           static_cast<int32_t>(capacity), &g_moduleCaseFoldingMapping);
    folded.assign(buffer, std::find(buffer, buffer + capacity, KXCHAR(0)));
    return complete;
}
