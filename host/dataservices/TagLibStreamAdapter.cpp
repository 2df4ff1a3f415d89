#include "TagLibStreamAdapter.h"
#include <algorithm>
#include <climits>

namespace {

// TagLib addresses files with a signed 32-bit long and adds to offsets near
// the end (a search from the end starts at the length plus the pattern's
// size): a longer stream is shown up to a mebibyte below LONG_MAX, where no
// such sum overflows.
constexpr ULONGLONG kAddressableLength = LONG_MAX - (1ul << 20);

ULONGLONG StreamLength(IStream* stream, std::optional<ULONGLONG> size) noexcept
{
    ULARGE_INTEGER end{};
    if (size) end.QuadPart = *size;
    else if (FAILED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_END, &end))) return 0;
    return end.QuadPart;
}

} // namespace

TagLibStreamAdapter::TagLibStreamAdapter(IStream* stream, std::wstring fileName, std::optional<ULONGLONG> size)
    : m_stream(stream), m_fileName(std::move(fileName))
{
    const ULONGLONG length = StreamLength(stream, size);
    m_length = static_cast<long>(std::min(length, kAddressableLength));
    if (length <= kAddressableLength) return;
    m_tailStart = m_length - kShownTail;
    m_tailShift = length - kAddressableLength;
}

TagLib::FileName TagLibStreamAdapter::name() const
{
    return TagLib::FileName(m_fileName.c_str());
}

TagLib::ByteVector TagLibStreamAdapter::readBlock(unsigned long length)
{
    if (FAILED(m_readFailure)) return TagLib::ByteVector();
    // Malformed files ask for huge blocks; never allocate past the stream's end.
    const unsigned long available = m_position < m_length ? static_cast<unsigned long>(m_length - m_position) : 0;
    length = std::min(length, available);
    const unsigned long long allowed = m_readLimit - m_bytesRead;
    if (length > allowed) {
        m_budgetSpent = true;
        length = static_cast<unsigned long>(allowed);
    }
    const bool backward = m_position < m_lastReadStart;
    if (backward && length > m_backwardBytesLeft) {
        m_backwardScanCut = true;
        length = static_cast<unsigned long>(m_backwardBytesLeft);
    }
    if (length == 0) return TagLib::ByteVector();

    // A read of a truncated stream that reaches into the shown tail takes its
    // bytes from the stream's end: first what lies before the tail, then the rest.
    TagLib::ByteVector block(static_cast<unsigned int>(length));
    const unsigned long beforeTail =
        m_position < m_tailStart ? std::min(length, static_cast<unsigned long>(m_tailStart - m_position)) : 0;
    unsigned long filled = ReadStreamAt(static_cast<ULONGLONG>(m_position), block.data(), beforeTail);
    if (filled == beforeTail && filled < length) {
        const ULONGLONG at = static_cast<ULONGLONG>(m_position) + filled + m_tailShift;
        filled += ReadStreamAt(at, block.data() + filled, length - filled);
    }
    block.resize(static_cast<unsigned int>(filled));
    m_lastReadStart = m_position;
    if (backward) m_backwardBytesLeft -= filled;
    m_position += static_cast<long>(filled);
    m_bytesRead += filled;
    return block;
}

unsigned long TagLibStreamAdapter::ReadStreamAt(ULONGLONG offset, char* block, unsigned long length)
{
    if (length == 0 || FAILED(m_readFailure)) return 0;
    if (m_streamPosition != offset) {
        LARGE_INTEGER target{};
        target.QuadPart = static_cast<LONGLONG>(offset);
        const HRESULT hr = m_stream->Seek(target, STREAM_SEEK_SET, nullptr);
        if (FAILED(hr)) {
            m_readFailure = hr;
            return 0;
        }
        m_streamPosition = offset;
    }
    unsigned long filled = 0;
    while (filled < length) {
        ULONG read = 0;
        const HRESULT hr = m_stream->Read(block + filled, length - filled, &read);
        filled += read;
        if (FAILED(hr)) m_readFailure = hr;
        if (FAILED(hr) || read == 0) break;
    }
    m_streamPosition = offset + filled;
    return filled;
}

void TagLibStreamAdapter::LimitReading(unsigned long long bytes) noexcept
{
    m_readLimit = m_bytesRead + bytes;
}

void TagLibStreamAdapter::LimitBackwardReading(unsigned long long bytes) noexcept
{
    m_backwardBytesLeft = bytes;
    m_backwardScanCut = false;
}

void TagLibStreamAdapter::writeBlock(const TagLib::ByteVector&) {}

void TagLibStreamAdapter::insert(const TagLib::ByteVector&, unsigned long, unsigned long) {}

void TagLibStreamAdapter::removeBlock(unsigned long, unsigned long) {}

bool TagLibStreamAdapter::readOnly() const
{
    return true;
}

bool TagLibStreamAdapter::isOpen() const
{
    return m_stream != nullptr;
}

void TagLibStreamAdapter::seek(long offset, Position position)
{
    long long base = 0;
    switch (position) {
    case Beginning: base = 0; break;
    case Current: base = m_position; break;
    case End: base = m_length; break;
    default: return;
    }
    // As a file does: a seek before the start is refused, one past the end is allowed.
    const long long target = base + offset;
    if (target < 0 || target > LONG_MAX) return;
    m_position = static_cast<long>(target);
}

void TagLibStreamAdapter::clear() {}

long TagLibStreamAdapter::tell() const
{
    return m_position;
}

long TagLibStreamAdapter::length()
{
    return m_length;
}

void TagLibStreamAdapter::truncate(long) {}
