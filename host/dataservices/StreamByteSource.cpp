/*
 * Fills a buffer from a stream that may hand out fewer bytes than asked, seeking only when the
 * last read ended elsewhere.
 */
#include "StreamByteSource.h"
#include <climits>

bool StreamByteSource::ReadAt(uint64_t offset, void* buffer, size_t size, size_t* read) noexcept
{
    *read = 0;
    if (FAILED(m_failure)) return false;
    if (offset >= m_size || size == 0) return true;
    // The check above keeps this subtraction from wrapping: with m_size 100, 50 bytes at offset 80
    // become 20.
    if (size > m_size - offset) size = static_cast<size_t>(m_size - offset);
    if (m_position != offset) {
        LARGE_INTEGER target{};
        target.QuadPart = static_cast<LONGLONG>(offset);
        m_failure = m_stream->Seek(target, STREAM_SEEK_SET, nullptr);
        if (FAILED(m_failure)) return false;
        m_position = offset;
    }
    auto* bytes = static_cast<BYTE*>(buffer);
    while (*read < size) {
        const size_t left = size - *read;
        ULONG got = 0;
        const HRESULT hr = m_stream->Read(bytes + *read, left > ULONG_MAX ? ULONG_MAX : static_cast<ULONG>(left), &got);
        *read += got;
        m_position += got;
        if (FAILED(hr)) {
            m_failure = hr;
            return false;
        }
        // A stream that ends before m_size is no failure: the caller gets true and a smaller
        // *read.
        if (got == 0) break;
    }
    return true;
}
