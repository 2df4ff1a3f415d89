// A qpdf pipeline that keeps what a stream decodes to, up to a cap: past it
// the decoding stops with std::length_error, so that a stream that inflates
// without end costs the cap and no more.
#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <qpdf/Pipeline.hh>

class CappedBuffer final : public Pipeline
{
public:
    explicit CappedBuffer(size_t cap) : Pipeline("capped buffer", nullptr), m_cap(cap) {}
    void write(unsigned char const* data, size_t length) override
    {
        if (length > m_cap - m_bytes.size()) throw std::length_error("a stream decodes past its cap");
        m_bytes.append(reinterpret_cast<const char*>(data), length);
    }
    void finish() override {}
    std::string& Bytes() noexcept { return m_bytes; }

private:
    size_t m_cap;
    std::string m_bytes;
};
