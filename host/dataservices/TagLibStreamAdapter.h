// Lets TagLib read a file through the IStream the data services were handed,
// so the file is never opened a second time. Read-only: TagLib's writers see
// readOnly() and refuse to save; the write calls themselves do nothing.
// A failed read of the IStream ends the reading: later reads give nothing,
// so a reader's search winds down at once (a stopped search refuses reads).
#pragma once
#include <windows.h>
#include <objidl.h>
#include <climits>
#include <optional>
#include <string>
#include <wrl/client.h>
#include <taglib/tiostream.h>

class TagLibStreamAdapter final : public TagLib::IOStream
{
public:
    // fileName is what TagLib reports as the stream's name (may be empty).
    // The stream's size, when the caller knows it already, saves a seek.
    TagLibStreamAdapter(IStream* stream, std::wstring fileName, std::optional<ULONGLONG> size = std::nullopt);
    ~TagLibStreamAdapter() override = default;
    TagLibStreamAdapter(const TagLibStreamAdapter&) = delete;
    TagLibStreamAdapter& operator=(const TagLibStreamAdapter&) = delete;

    TagLib::FileName name() const override;
    TagLib::ByteVector readBlock(unsigned long length) override;
    void writeBlock(const TagLib::ByteVector& data) override;
    void insert(const TagLib::ByteVector& data, unsigned long start, unsigned long replace) override;
    void removeBlock(unsigned long start, unsigned long length) override;
    bool readOnly() const override;
    bool isOpen() const override;
    void seek(long offset, Position position) override;
    void clear() override;
    long tell() const override;
    long length() override;
    void truncate(long length) override;

    // From here on at most bytes more are handed out; then reads give nothing
    // and BudgetSpent() is true. Reading is unbounded until this is called.
    void LimitReading(unsigned long long bytes) noexcept;
    bool BudgetSpent() const noexcept { return m_budgetSpent; }
    // From here on reads that start before the read ahead of them (a search
    // backwards from the end) hand out at most bytes in all; then they give
    // nothing and BackwardScanCut() is true. Forward reads go on. Unbounded
    // (~0ull) until this is called.
    void LimitBackwardReading(unsigned long long bytes) noexcept;
    bool BackwardScanCut() const noexcept { return m_backwardScanCut; }
    // The stream is longer than TagLib's offsets reach: it sees the start and,
    // in the last kShownTail bytes of its length, the stream's own last bytes,
    // where the tags at the end of a file (ID3v1, APE) are.
    bool Truncated() const noexcept { return m_tailShift != 0; }
    static constexpr long kShownTail = 16l << 20;
    // The failure of the first read or seek of the IStream that failed; S_OK while none has.
    HRESULT ReadFailure() const noexcept { return m_readFailure; }
    unsigned long long BytesRead() const noexcept { return m_bytesRead; }

private:
    Microsoft::WRL::ComPtr<IStream> m_stream;
    std::wstring m_fileName;
    long m_length = 0;
    // Where TagLib believes it is, and where the IStream really is: the
    // stream is only moved when a read needs it.
    long m_position = 0;
    ULONGLONG m_streamPosition = ~0ull;
    // Of a truncated stream: where the shown tail starts, and how far its bytes lie further on in the stream.
    long m_tailStart = LONG_MAX;
    ULONGLONG m_tailShift = 0;
    unsigned long long m_bytesRead = 0;
    unsigned long long m_readLimit = ~0ull;
    bool m_budgetSpent = false;
    long m_lastReadStart = 0;
    unsigned long long m_backwardBytesLeft = ~0ull;
    bool m_backwardScanCut = false;
    HRESULT m_readFailure = S_OK;

    // Reads into block from the stream's offset on: the bytes read, fewer at its end or
    // after a failed read (ReadFailure() then says why).
    unsigned long ReadStreamAt(ULONGLONG offset, char* block, unsigned long length);
};
