/*
 * Serves reads at an offset from memory or through a budget, and gives callers that need every
 * byte a way to treat a short read as a failure.
 */
#include "ByteSource.h"
#include <cstring>

bool MemoryByteSource::ReadAt(uint64_t offset, void* buffer, size_t size, size_t* read) noexcept
{
    *read = 0;
    if (offset >= m_size) return true;
    const size_t available = m_size - static_cast<size_t>(offset);
    *read = size < available ? size : available;
    std::memcpy(buffer, m_bytes + offset, *read);
    return true;
}

bool BudgetedByteSource::ReadAt(uint64_t offset, void* buffer, size_t size, size_t* read) noexcept
{
    *read = 0;
    if (m_spent || m_failed) return false;
    // The size asked for is tested, but only the bytes that arrive are charged: with 100 left, a
    // request for 101 fails.
    if (size > m_left) {
        m_spent = true;
        return false;
    }
    if (!m_inner.ReadAt(offset, buffer, size, read)) {
        m_failed = true;
        return false;
    }
    m_left -= *read;
    return true;
}

bool ReadExactly(ByteSource& source, uint64_t offset, void* buffer, size_t size) noexcept
{
    size_t read = 0;
    return source.ReadAt(offset, buffer, size, &read) && read == size;
}
