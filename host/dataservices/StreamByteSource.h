// The data services' IStream as the document and photo readers' ByteSource.
// The first failed read or seek ends the reading and is kept: a stopped
// search refuses reads, and then nothing read is trusted.
#pragma once
#include <windows.h>
#include <objidl.h>
#include "host/documents/ByteSource.h"

class StreamByteSource final : public ByteSource
{
public:
    StreamByteSource(IStream* stream, ULONGLONG size) noexcept : m_stream(stream), m_size(size) {}
    uint64_t Size() const noexcept override { return m_size; }
    bool ReadAt(uint64_t offset, void* buffer, size_t size, size_t* read) noexcept override;
    // S_OK while no read or seek has failed.
    HRESULT ReadFailure() const noexcept { return m_failure; }

private:
    IStream* m_stream;
    ULONGLONG m_size;
    ULONGLONG m_position = ~0ull; // where the stream is; unknown at first
    HRESULT m_failure = S_OK;
};
