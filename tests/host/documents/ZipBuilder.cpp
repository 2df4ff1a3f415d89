/*
 * Writes a ZIP archive by hand, so that tests control each header field. Each Add appends a local
 * header, the name and the data to m_body and records an Entry; Build then copies the body and
 * appends one directory record per entry and the end record. The entry's offset ties the two
 * together, so members must be recorded in the same call that writes them. Build changes nothing
 * in the builder and may be called again.
 */
#include "ZipBuilder.h"
#include <stdexcept>
#include <zlib.h>

namespace {

// Low byte first, as ZIP requires; bits above the sixteenth are dropped.
void Put16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// Low half first: 0x04034b50 comes out as 50 4B 03 04, the "PK" mark of a local header.
void Put32(std::string& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

std::string RawDeflate(const std::string& content)
{
    z_stream stream{};
    // Negative window bits give a bare deflate stream without the zlib header and trailer, which
    // is the form ZIP members hold.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // With room for the worst case, a single deflate call with Z_FINISH can complete the stream.
    std::string out(deflateBound(&stream, content.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // Checked after deflateEnd, so the zlib state is released before the throw.
    if (status != Z_STREAM_END) throw std::runtime_error("deflate");
    return out;
}

} // namespace

ZipBuilder& ZipBuilder::Add(const std::string& name, const std::string& content, Method method,
                            const uint32_t* declaredSize)
{
    Entry entry;
    entry.name = name;
    entry.data = method == Method::Stored ? content : RawDeflate(content);
    // The checksum covers the content before compression, whatever the method or declared size.
    entry.crc = crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size()));
    entry.size = declaredSize != nullptr ? *declaredSize : static_cast<uint32_t>(content.size());
    entry.method = method == Method::Stored ? 0 : 8;
    // Taken before the header is appended, so it points at the header's first byte; the first
    // member gets 0.
    entry.offset = static_cast<uint32_t>(m_body.size());
    Put32(m_body, 0x04034b50);
    Put16(m_body, 20);
    Put16(m_body, 0);
    Put16(m_body, entry.method);
    Put32(m_body, 0); // time and date
    Put32(m_body, entry.crc);
    Put32(m_body, static_cast<uint32_t>(entry.data.size()));
    Put32(m_body, entry.size);
    Put16(m_body, static_cast<uint32_t>(name.size()));
    Put16(m_body, 0);
    m_body += name;
    m_body += entry.data;
    m_entries.push_back(std::move(entry));
    return *this;
}

std::string ZipBuilder::Build() const
{
    std::string out = m_body;
    const uint32_t directoryStart = static_cast<uint32_t>(out.size());
    for (const Entry& entry : m_entries) {
        Put32(out, 0x02014b50);
        Put16(out, 20);
        Put16(out, 20);
        Put16(out, 0);
        Put16(out, entry.method);
        Put32(out, 0);
        Put32(out, entry.crc);
        Put32(out, static_cast<uint32_t>(entry.data.size()));
        Put32(out, entry.size);
        Put16(out, static_cast<uint32_t>(entry.name.size()));
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 0);
        Put32(out, 0);
        Put32(out, entry.offset);
        out += entry.name;
    }
    // Measured before the end record is added, so it spans the directory records alone.
    const uint32_t directorySize = static_cast<uint32_t>(out.size()) - directoryStart;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(m_entries.size()));
    Put16(out, static_cast<uint32_t>(m_entries.size()));
    Put32(out, directorySize);
    Put32(out, directoryStart);
    Put16(out, 0);
    return out;
}
