#include "OutputStream.h"

namespace {
constexpr size_t kFlushThreshold = 64 * 1024;
}

OutputStream::OutputStream(DWORD standardHandle, bool buffered) noexcept
    : m_handle(::GetStdHandle(standardHandle)), m_buffered(buffered)
{
    const bool valid = m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE;
    DWORD mode = 0;
    m_console = valid && ::GetConsoleMode(m_handle, &mode);
    m_terminal = m_console || (valid && ::GetFileType(m_handle) == FILE_TYPE_CHAR);
    // Without its lock the stream writes nothing rather than race.
    if (FAILED(m_lock.Init())) m_handle = nullptr;
}

void OutputStream::Write(const std::wstring& text)
{
    if (m_handle == nullptr || m_handle == INVALID_HANDLE_VALUE || m_closed || text.empty()) return;
    kx::CriticalSectionGuard guard(m_lock);
    if (m_console) {
        DWORD written = 0;
        ::WriteConsoleW(m_handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    WriteUtf8(text);
    if (!m_buffered || m_buffer.size() >= kFlushThreshold) FlushLocked();
}

void OutputStream::WriteUtf8(const std::wstring& text)
{
    const int length = static_cast<int>(text.size());
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return;
    const size_t start = m_buffer.size();
    m_buffer.resize(start + static_cast<size_t>(bytes));
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, &m_buffer[start], bytes, nullptr, nullptr);
}

void OutputStream::Flush() noexcept
{
    kx::CriticalSectionGuard guard(m_lock);
    FlushLocked();
}

void OutputStream::FlushLocked() noexcept
{
    size_t offset = 0;
    while (offset < m_buffer.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(m_buffer.size() - offset);
        if (!::WriteFile(m_handle, m_buffer.data() + offset, chunk, &written, nullptr) || written == 0) {
            m_closed = true;
            break;
        }
        offset += written;
    }
    m_buffer.clear();
}

OutputStream& StandardOutput() noexcept
{
    static OutputStream stream(STD_OUTPUT_HANDLE, true);
    return stream;
}

OutputStream& StandardError() noexcept
{
    static OutputStream stream(STD_ERROR_HANDLE, false);
    return stream;
}
