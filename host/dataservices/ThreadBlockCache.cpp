#include "ThreadBlockCache.h"
#include <windows.h>
#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

// Eight bytes keep the heap's own alignment of the block behind.
struct alignas(8) BlockHeader
{
    uint32_t sizeClass;
};
constexpr std::size_t kHeaderSize = 8;
static_assert(sizeof(BlockHeader) == kHeaderSize);

// Size classes: 8-byte steps up to 256 bytes (the heap's own granularity, so a
// block kept for long costs what it would cost without a cache), then four
// classes per doubling up to 8 KB.
constexpr std::size_t kFineLimit = 256;
constexpr std::size_t kLargestCached = 8192;
constexpr uint32_t kClassCount = 52;
// A block with its exact size: allocated without a cache, or too large for one.
constexpr uint32_t kExactSize = UINT32_MAX;

uint32_t SizeClassOf(std::size_t size) noexcept
{
    if (size == 0) size = 1;
    if (size <= kFineLimit) return static_cast<uint32_t>((size - 1) / 8);
    const unsigned log = 31 - static_cast<unsigned>(__builtin_clz(static_cast<unsigned>(size - 1)));
    const auto quarter = static_cast<uint32_t>(((size - 1) >> (log - 2)) - 4);
    return 32 + (log - 8) * 4 + quarter;
}

std::size_t SizeOfClass(uint32_t sizeClass) noexcept
{
    if (sizeClass < 32) return (sizeClass + 1) * 8;
    const uint32_t step = sizeClass - 32;
    return static_cast<std::size_t>(5 + step % 4) << (8 + step / 4 - 2);
}
static_assert(kClassCount == 32 + 5 * 4);

struct FreeBlock
{
    FreeBlock* next;
};

struct ThreadCache
{
    FreeBlock* lists[kClassCount];
    std::size_t cachedBytes;
};

// FLS_OUT_OF_INDEXES until the first cache, and again once the module unloads.
std::atomic<DWORD> g_cacheIndex{FLS_OUT_OF_INDEXES};

void* PayloadOf(BlockHeader* header) noexcept
{
    return reinterpret_cast<char*>(header) + kHeaderSize;
}

BlockHeader* HeaderOf(void* payload) noexcept
{
    return reinterpret_cast<BlockHeader*>(static_cast<char*>(payload) - kHeaderSize);
}

// FlsGetValue sets the last error; a destructor run between a failed call and
// its GetLastError must not change what the caller reads.
ThreadCache* CurrentCache() noexcept
{
    const DWORD index = g_cacheIndex.load(std::memory_order_acquire);
    if (index == FLS_OUT_OF_INDEXES) return nullptr;
    const DWORD error = ::GetLastError();
    auto* cache = static_cast<ThreadCache*>(::FlsGetValue(index));
    ::SetLastError(error);
    return cache;
}

// Called when a thread with a cache ends, and for every cache when the index
// is freed (then on the unloading thread).
void WINAPI ReleaseCache(void* data) noexcept
{
    auto* cache = static_cast<ThreadCache*>(data);
    const DWORD index = g_cacheIndex.load(std::memory_order_acquire);
    if (index != FLS_OUT_OF_INDEXES && ::FlsGetValue(index) == cache) ::FlsSetValue(index, nullptr);
    for (FreeBlock*& list : cache->lists) {
        while (list != nullptr) {
            FreeBlock* const block = list;
            list = block->next;
            std::free(HeaderOf(block));
        }
    }
    std::free(cache);
}

DWORD CacheIndex() noexcept
{
    static const DWORD index = [] {
        const DWORD allocated = ::FlsAlloc(&ReleaseCache);
        g_cacheIndex.store(allocated, std::memory_order_release);
        return allocated;
    }();
    return index;
}

} // namespace

void UseThreadBlockCache() noexcept
{
    const DWORD index = CacheIndex();
    if (index == FLS_OUT_OF_INDEXES || g_cacheIndex.load(std::memory_order_acquire) != index) return;
    if (::FlsGetValue(index) != nullptr) return;
    auto* cache = static_cast<ThreadCache*>(std::calloc(1, sizeof(ThreadCache)));
    if (cache == nullptr) return;
    if (!::FlsSetValue(index, cache)) std::free(cache);
}

void* AllocateHostBlock(std::size_t size) noexcept
{
    ThreadCache* const cache = size <= kLargestCached ? CurrentCache() : nullptr;
    if (cache == nullptr) {
        if (size > SIZE_MAX - kHeaderSize) return nullptr;
        auto* header = static_cast<BlockHeader*>(std::malloc(kHeaderSize + (size == 0 ? 1 : size)));
        if (header == nullptr) return nullptr;
        header->sizeClass = kExactSize;
        return PayloadOf(header);
    }
    const uint32_t sizeClass = SizeClassOf(size);
    if (FreeBlock* const block = cache->lists[sizeClass]) {
        cache->lists[sizeClass] = block->next;
        cache->cachedBytes -= SizeOfClass(sizeClass);
        return block;
    }
    auto* header = static_cast<BlockHeader*>(std::malloc(kHeaderSize + SizeOfClass(sizeClass)));
    if (header == nullptr) return nullptr;
    header->sizeClass = sizeClass;
    return PayloadOf(header);
}

void FreeHostBlock(void* block) noexcept
{
    if (block == nullptr) return;
    BlockHeader* const header = HeaderOf(block);
    const uint32_t sizeClass = header->sizeClass;
    if (sizeClass != kExactSize) {
        ThreadCache* const cache = CurrentCache();
        const std::size_t size = SizeOfClass(sizeClass);
        if (cache != nullptr && cache->cachedBytes + size <= kMostCachedBytes) {
            auto* const freeBlock = static_cast<FreeBlock*>(block);
            freeBlock->next = cache->lists[sizeClass];
            cache->lists[sizeClass] = freeBlock;
            cache->cachedBytes += size;
            return;
        }
    }
    std::free(header);
}

std::size_t ThreadCachedBytes() noexcept
{
    const ThreadCache* const cache = CurrentCache();
    return cache == nullptr ? 0 : cache->cachedBytes;
}

void ReleaseThreadBlockCaches() noexcept
{
    const DWORD index = g_cacheIndex.exchange(FLS_OUT_OF_INDEXES, std::memory_order_acq_rel);
    if (index != FLS_OUT_OF_INDEXES) ::FlsFree(index);
}
