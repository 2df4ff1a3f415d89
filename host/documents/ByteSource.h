// The bytes of one file as the document and photo readers see them: reads at
// an offset, charged to a budget. A read past the budget fails, and so does
// every later one, so that a hostile file's loops wind down at once.
// Platform-free: the data services put one over their IStream, the tests
// and fuzz targets over memory.
#pragma once
#include <cstddef>
#include <cstdint>

class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const noexcept = 0;
    // Up to size bytes at offset into buffer; *read is short only at the end.
    // False when the file cannot be read (then nothing is trusted).
    virtual bool ReadAt(uint64_t offset, void* buffer, size_t size, size_t* read) noexcept = 0;
};

class MemoryByteSource final : public ByteSource
{
public:
    MemoryByteSource(const void* bytes, size_t size) noexcept
        : m_bytes(static_cast<const uint8_t*>(bytes)), m_size(size)
    {}
    uint64_t Size() const noexcept override { return m_size; }
    bool ReadAt(uint64_t offset, void* buffer, size_t size, size_t* read) noexcept override;

private:
    const uint8_t* m_bytes;
    size_t m_size;
};

// Reads through another source, at most budget bytes in all.
class BudgetedByteSource final : public ByteSource
{
public:
    BudgetedByteSource(ByteSource& inner, uint64_t budget) noexcept : m_inner(inner), m_left(budget) {}
    uint64_t Size() const noexcept override { return m_inner.Size(); }
    bool ReadAt(uint64_t offset, void* buffer, size_t size, size_t* read) noexcept override;
    // A read asked for more than was left: the file was given up.
    bool BudgetSpent() const noexcept { return m_spent; }
    // The inner source failed a read.
    bool ReadFailed() const noexcept { return m_failed; }

private:
    ByteSource& m_inner;
    uint64_t m_left;
    bool m_spent = false;
    bool m_failed = false;
};

// Exactly size bytes at offset, or false.
bool ReadExactly(ByteSource& source, uint64_t offset, void* buffer, size_t size) noexcept;
