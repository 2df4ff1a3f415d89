// The heap blocks behind the host module's operator new and delete. Under Wine
// every heap call takes the process heap's lock, and reading one media file
// with TagLib makes some 550 allocations, most of them freed again at once. A
// thread that reads media therefore keeps the small blocks it frees (up to
// kMostCachedBytes) and takes its next blocks of the same size class from them.
//
// Every block is a heap block of its own with an 8-byte header naming its size
// class (or none: a block of a thread without a cache has its exact size), so
// any thread may free any block: a thread with room in its cache keeps it,
// any other hands it back to the heap. A thread's cache goes back to the heap
// when the thread ends, or, for every thread, when the module is unloaded.
#pragma once
#include <cstddef>

// The most that one thread's cache keeps in free blocks.
inline constexpr std::size_t kMostCachedBytes = 256 * 1024;

// Gives the calling thread a cache, if it has none, until the thread ends.
void UseThreadBlockCache() noexcept;
// A block of at least size bytes, aligned as the heap aligns; null when the heap has no room.
void* AllocateHostBlock(std::size_t size) noexcept;
// Takes back a block of AllocateHostBlock, from any thread; null is ignored.
void FreeHostBlock(void* block) noexcept;
// The free blocks the calling thread's cache keeps (0 without a cache).
std::size_t ThreadCachedBytes() noexcept;
// Hands every thread's cache back to the heap, for a module being unloaded:
// from then on no thread keeps blocks.
void ReleaseThreadBlockCaches() noexcept;
