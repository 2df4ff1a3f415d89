// The host DLL being unloaded while a reading thread lives on: the thread's
// cache goes back to the heap, and from then on no thread keeps blocks.
#include <gtest/gtest.h>
#include <windows.h>
#include <condition_variable>
#include <mutex>
#include <thread>
#include "host/dataservices/ThreadBlockCache.h"

namespace {

TEST(ThreadBlockCacheUnload, NoThreadKeepsBlocksAfterTheModuleIsUnloaded)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool filled = false;
    size_t keptBeforeRelease = 0;
    bool released = false;
    size_t keptAfterRelease = 1;
    std::thread reader([&] {
        UseThreadBlockCache();
        ::operator delete(::operator new(64));
        std::unique_lock<std::mutex> lock(mutex);
        keptBeforeRelease = ThreadCachedBytes();
        filled = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        ::operator delete(::operator new(64));
        keptAfterRelease = ThreadCachedBytes();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return filled; });
        ReleaseThreadBlockCaches();
        released = true;
        changed.notify_all();
    }
    reader.join();
    EXPECT_EQ(64u, keptBeforeRelease);
    EXPECT_EQ(0u, keptAfterRelease);
    UseThreadBlockCache();
    ::operator delete(::operator new(64));
    EXPECT_EQ(0u, ThreadCachedBytes());
}

} // namespace
