// The host module's operator new on per-thread caches: what a reading thread
// keeps and hands out again, blocks that change threads, and the heap given
// back when a thread ends.
#include <gtest/gtest.h>
#include <windows.h>
#include <malloc.h>
#include <thread>
#include <vector>
#include "host/dataservices/ThreadBlockCache.h"

namespace {

// The operators themselves: a new-expression freed at once may be optimised away.
void* Allocate(size_t size)
{
    return ::operator new(size);
}

void Free(void* block)
{
    ::operator delete(block);
}

template <class Function>
void OnNewThread(Function function)
{
    std::thread thread(function);
    thread.join();
}

// The bytes of every block in use on the C runtime's heap.
size_t HeapBytesInUse()
{
    size_t bytes = 0;
    _HEAPINFO entry{};
    while (_heapwalk(&entry) == _HEAPOK) {
        if (entry._useflag == _USEDENTRY) bytes += entry._size;
    }
    return bytes;
}

TEST(ThreadBlockCache, AThreadThatReadsNoMediaKeepsNothing)
{
    OnNewThread([] {
        Free(Allocate(100));
        EXPECT_EQ(0u, ThreadCachedBytes());
    });
}

TEST(ThreadBlockCache, AFreedSmallBlockIsHandedOutAgainForItsSizeClass)
{
    OnNewThread([] {
        UseThreadBlockCache();
        void* first = Allocate(100);
        Free(first);
        EXPECT_EQ(104u, ThreadCachedBytes()); // the 8-byte class of 100 bytes
        void* again = Allocate(97);
        EXPECT_EQ(first, again);
        EXPECT_EQ(0u, ThreadCachedBytes());
        Free(again);
    });
}

TEST(ThreadBlockCache, BlocksLargerThanTheLargestClassGoBackToTheHeap)
{
    OnNewThread([] {
        UseThreadBlockCache();
        Free(Allocate(8193));
        EXPECT_EQ(0u, ThreadCachedBytes());
        Free(Allocate(8192));
        EXPECT_EQ(8192u, ThreadCachedBytes());
    });
}

TEST(ThreadBlockCache, TheCacheKeepsNoMoreThanItsLimit)
{
    OnNewThread([] {
        UseThreadBlockCache();
        std::vector<void*> blocks(2 * kMostCachedBytes / 4096);
        for (void*& block : blocks) block = Allocate(4096);
        for (void* block : blocks) Free(block);
        EXPECT_EQ(kMostCachedBytes, ThreadCachedBytes());
    });
}

// A block allocated exactly by a thread without a cache is never taken for a
// class block, which may be larger: a reading thread hands it back to the heap.
TEST(ThreadBlockCache, BlocksMayBeFreedOnAnyThread)
{
    void* fromReader = nullptr;
    OnNewThread([&] {
        UseThreadBlockCache();
        fromReader = Allocate(200);
    });
    void* fromPlainThread = Allocate(200);
    OnNewThread([&] {
        UseThreadBlockCache();
        Free(fromPlainThread);
        EXPECT_EQ(0u, ThreadCachedBytes());
        Free(fromReader);
        EXPECT_EQ(200u, ThreadCachedBytes());
        void* again = Allocate(193);
        EXPECT_EQ(fromReader, again);
        Free(again);
    });
    void* toPlainThread = nullptr;
    OnNewThread([&] {
        UseThreadBlockCache();
        toPlainThread = Allocate(50);
    });
    Free(toPlainThread);
    EXPECT_EQ(0u, ThreadCachedBytes());
}

TEST(ThreadBlockCache, AnEndingThreadGivesItsCacheBackToTheHeap)
{
    const size_t before = HeapBytesInUse();
    OnNewThread([] {
        UseThreadBlockCache();
        std::vector<void*> blocks(100);
        for (void*& block : blocks) block = Allocate(2000);
        for (void* block : blocks) Free(block);
        EXPECT_EQ(100u * 2048, ThreadCachedBytes());
    });
    EXPECT_LT(HeapBytesInUse(), before + 16 * 1024);
}

// A destructor may run between a failed call and its GetLastError.
TEST(ThreadBlockCache, AllocatingKeepsTheLastError)
{
    OnNewThread([] {
        UseThreadBlockCache();
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        Free(Allocate(4));
        EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), ::GetLastError());
    });
}

} // namespace
