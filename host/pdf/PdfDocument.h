// A PDF file opened with qpdf (built for i686 by scripts/bootstrap-qpdf) over
// a ByteSource, under its budget: without recovery, so a broken
// cross-reference table ends the reading instead of a scan of the whole file,
// with qpdf's warnings kept quiet, and with the empty user password only.
#pragma once
#include <cstdio>
#include <stdexcept>
#include <string>
#include <qpdf/InputSource.hh>
#include <qpdf/QPDF.hh>
#include "host/documents/ByteSource.h"

enum class PdfOpen
{
    Opened,
    NotPdf,           // no PDF, or one too damaged to open without recovery
    PasswordRequired, // encrypted with a user password that is not empty
};

// pdf is new (nothing processed yet); source outlives it. May throw std::bad_alloc.
PdfOpen OpenPdf(QPDF& pdf, ByteSource& source);

// qpdf's input through the ByteSource: a failed or refused read ends the file
// as its end would, and qpdf then reports a damaged PDF.
class ByteSourceInput final : public InputSource
{
public:
    explicit ByteSourceInput(ByteSource& source) : m_source(source), m_name("document") {}

    qpdf_offset_t findAndSkipNextEOL() override
    {
        char ch = 0;
        while (read(&ch, 1) == 1) {
            if (ch != '\r' && ch != '\n') continue;
            const qpdf_offset_t end = m_position - 1;
            while (read(&ch, 1) == 1) {
                if (ch != '\r' && ch != '\n') {
                    unreadCh(ch);
                    break;
                }
            }
            return end;
        }
        return m_position;
    }
    std::string const& getName() const override { return m_name; }
    qpdf_offset_t tell() override { return m_position; }
    void seek(qpdf_offset_t offset, int whence) override
    {
        qpdf_offset_t base = 0;
        if (whence == SEEK_CUR) base = m_position;
        if (whence == SEEK_END) base = static_cast<qpdf_offset_t>(m_source.Size());
        if (offset < 0 && -offset > base) throw std::runtime_error("seek before the start of the file");
        m_position = base + offset;
    }
    void rewind() override { m_position = 0; }
    size_t read(char* buffer, size_t length) override
    {
        last_offset = m_position;
        size_t got = 0;
        if (!m_source.ReadAt(static_cast<uint64_t>(m_position), buffer, length, &got)) return 0;
        m_position += static_cast<qpdf_offset_t>(got);
        return got;
    }
    void unreadCh(char) override
    {
        if (m_position > 0) --m_position;
    }

private:
    ByteSource& m_source;
    std::string m_name;
    qpdf_offset_t m_position = 0;
};
