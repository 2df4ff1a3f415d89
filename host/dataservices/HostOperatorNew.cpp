// The host module's operator new and delete (TagLib's and the C++ runtime's
// included: both are linked statically), on the blocks of ThreadBlockCache.h.
// The over-aligned forms stay the runtime's own.
#include <new>
#include "ThreadBlockCache.h"

void* operator new(std::size_t size)
{
    for (;;) {
        if (void* block = AllocateHostBlock(size)) return block;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return ::operator new(size, std::nothrow);
}

void operator delete(void* block) noexcept
{
    FreeHostBlock(block);
}

void operator delete[](void* block) noexcept
{
    FreeHostBlock(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    FreeHostBlock(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    FreeHostBlock(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    FreeHostBlock(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    FreeHostBlock(block);
}
