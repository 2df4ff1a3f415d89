/*
 * Serves small reads of an inner IStream from two cached blocks, so that a reader moving between
 * two places does not go to the inner stream each time. Read and Seek work on m_position, the
 * caller's place; m_innerPosition records where the inner stream stands, and ReadInner brings the
 * two together only when bytes are needed. This holds only while nobody else moves the inner
 * stream. The stream is read-only.
 */
#include "BlockReadStream.h"
#include <algorithm>
#include <cstring>
#include "FileStreamReadStop.h"
#include "support/HResult.h"

HRESULT CBlockReadStream::ReadInner(void* buffer, ULONG size, ULONG* read) noexcept
{
    *read = 0;
    // Reads that follow one another skip this seek.
    if (m_innerPosition != m_position) {
        LARGE_INTEGER target{};
        target.QuadPart = static_cast<LONGLONG>(m_position);
        RETURN_IF_FAILED(m_inner->Seek(target, STREAM_SEEK_SET, nullptr));
        m_innerPosition = m_position;
    }
    ULONG done = 0;
    const HRESULT hr = m_inner->Read(buffer, size, &done);
    // Counted even when the read failed, so that the record matches the bytes reported as
    // delivered.
    m_innerPosition += done;
    *read = done;
    return hr;
}

HRESULT CBlockReadStream::BlockAtPosition(const Block** found) noexcept
{
    for (int slot = 0; slot < 2; ++slot) {
        const Block& block = m_blocks[slot];
        if (block.size > 0 && m_position >= block.start && m_position < block.start + block.size) {
            // The block just used is kept, and the other becomes the next to be replaced.
            m_older = 1 - slot;
            *found = &block;
            return S_OK;
        }
    }
    Block& block = m_blocks[m_older];
    const ULONGLONG position = m_position;
    // Emptied first: if the read fails, the slot cannot match a position with bytes that are half
    // overwritten.
    block.size = 0;
    // Blocks start at multiples of their size: were it 4096, position 5000 would load from 4096.
    block.start = position - position % kBlockSize;
    m_position = block.start;
    ULONG read = 0;
    const HRESULT hr = ReadInner(block.bytes, kBlockSize, &read);
    // ReadInner reads at m_position, so it was lent the block's start; the caller's place is
    // restored before a failure can return.
    m_position = position;
    RETURN_IF_FAILED(hr);
    block.size = read;
    m_older = 1 - m_older;
    *found = position < block.start + block.size ? &block : nullptr;
    return S_OK;
}

STDMETHODIMP CBlockReadStream::Read(void* buffer, ULONG size, ULONG* read) noexcept
{
    if (read != nullptr) *read = 0;
    RETURN_HR_IF(STG_E_INVALIDPOINTER, buffer == nullptr && size != 0);
    // Checked before the cache, so a stop also refuses bytes already held.
    RETURN_HR_IF(kStoppedReadFailure, FileStreamReadsStopped());
    ULONG done = 0;
    HRESULT hr = S_OK;
    // A request of a block or more goes straight into the caller's buffer, saving a copy and
    // leaving both cached blocks in place.
    if (size >= kBlockSize) {
        hr = ReadInner(buffer, size, &done);
        m_position += done;
    } else {
        while (done < size) {
            const Block* block = nullptr;
            hr = BlockAtPosition(&block);
            // No block without a failure means the position is at or past the end.
            if (FAILED(hr) || block == nullptr) break;
            const auto offset = static_cast<ULONG>(m_position - block->start);
            // A request may straddle two blocks; this takes what the current one still holds and
            // the loop fetches the next.
            const ULONG piece = std::min(size - done, block->size - offset);
            std::memcpy(static_cast<BYTE*>(buffer) + done, block->bytes + offset, piece);
            done += piece;
            m_position += piece;
        }
    }
    // Bytes copied before a failure are still reported, and m_position has moved past them.
    if (read != nullptr) *read = done;
    if (FAILED(hr)) return hr;
    return done < size ? S_FALSE : S_OK;
}

STDMETHODIMP CBlockReadStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) noexcept
{
    // Only a seek from the end needs the inner stream.
    ULARGE_INTEGER reached{};
    if (origin == STREAM_SEEK_END) {
        RETURN_IF_FAILED(m_inner->Seek(move, origin, &reached));
        // The inner stream really moved here, so its record must follow or the next ReadInner
        // would skip a seek it needs.
        m_innerPosition = reached.QuadPart;
    } else {
        RETURN_HR_IF(STG_E_INVALIDFUNCTION, origin != STREAM_SEEK_SET && origin != STREAM_SEEK_CUR);
        const LONGLONG base = origin == STREAM_SEEK_SET ? 0 : static_cast<LONGLONG>(m_position);
        // Refused before m_position changes: from 100, a move of -150 fails and the place stays
        // 100. A place past the end is accepted, and reading there gives no bytes and S_FALSE.
        RETURN_HR_IF(STG_E_INVALIDFUNCTION, base + move.QuadPart < 0);
        reached.QuadPart = static_cast<ULONGLONG>(base + move.QuadPart);
    }
    m_position = reached.QuadPart;
    if (position != nullptr) *position = reached;
    return S_OK;
}

STDMETHODIMP CBlockReadStream::Stat(STATSTG* stat, DWORD flags) noexcept
{
    return m_inner->Stat(stat, flags);
}

STDMETHODIMP CBlockReadStream::Write(const void*, ULONG, ULONG* written) noexcept
{
    if (written != nullptr) *written = 0;
    return STG_E_ACCESSDENIED;
}

STDMETHODIMP CBlockReadStream::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) noexcept
{
    return E_NOTIMPL;
}

STDMETHODIMP CBlockReadStream::Clone(IStream** clone) noexcept
{
    // The result is set to null even though cloning is not offered, so the caller is not left with
    // a stray pointer.
    RETURN_HR_IF_NULL(STG_E_INVALIDPOINTER, clone);
    *clone = nullptr;
    return E_NOTIMPL;
}

HRESULT OpenBlockReadStream(IStream* inner, IStream** stream) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, stream);
    *stream = nullptr;
    RETURN_HR_IF_NULL(E_INVALIDARG, inner);
    Microsoft::WRL::ComPtr<CBlockReadStream> object;
    // On failure *stream stays null; on success Detach hands the reference to the caller, who must
    // release it.
    RETURN_IF_FAILED(MakeObject(object, inner));
    *stream = object.Detach();
    return S_OK;
}
