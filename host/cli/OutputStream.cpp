#include "OutputStream.h"
#include <algorithm>
#include <cwchar>

namespace {
constexpr size_t kFlushThreshold = 64 * 1024;

bool IsReaderGone(DWORD error) noexcept
{
    // Wine reports a pipe whose reader has gone as not connected.
    return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
}
// A control character a terminal would act on, but for line ends.
bool IsEscapedControl(wchar_t c) noexcept
{
    return (c < 0x20 && c != L'\n' && c != L'\r') || (c >= 0x7F && c <= 0x9F);
}

std::wstring EscapedControls(const std::wstring& text)
{
    std::wstring shown;
    for (const wchar_t c : text) {
        if (!IsEscapedControl(c)) {
            shown.push_back(c);
            continue;
        }
        wchar_t escape[8] = {};
        if (c < 0x80) std::swprintf(escape, 8, L"\\x%02x", static_cast<unsigned>(c));
        else std::swprintf(escape, 8, L"\\u%04x", static_cast<unsigned>(c));
        shown += c == L'\t' ? L"\\t" : escape;
    }
    return shown;
}

} // namespace

std::string ToUtf8(const std::wstring& text)
{
    const int length = static_cast<int>(text.size());
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string out(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, &out[0], bytes, nullptr, nullptr);
    return out;
}

std::wstring FromUtf8ForDisplay(const std::string& bytes)
{
    const int length = static_cast<int>(bytes.size());
    const int count = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
    if (count <= 0) return std::wstring();
    std::wstring text(static_cast<size_t>(count), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, &text[0], count);
    return text;
}

OutputStream::OutputStream(DWORD standardHandle, bool buffered, bool escapeControls) noexcept
    : m_handle(::GetStdHandle(standardHandle)), m_buffered(buffered), m_escapeControls(escapeControls)
{
    const bool valid = m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE;
    DWORD mode = 0;
    m_console = valid && ::GetConsoleMode(m_handle, &mode);
    const DWORD type = valid ? ::GetFileType(m_handle) : FILE_TYPE_UNKNOWN;
    m_terminal = m_console || type == FILE_TYPE_CHAR;
    m_diskFile = type == FILE_TYPE_DISK;
    m_escapeControls = m_escapeControls && m_terminal;
    // Without its lock the stream writes nothing rather than race.
    if (FAILED(m_lock.Init())) m_handle = nullptr;
}

void OutputStream::Write(const std::wstring& text)
{
    if (m_escapeControls && std::any_of(text.begin(), text.end(), IsEscapedControl)) {
        Write(EscapedControls(text));
        return;
    }
    if (m_console) {
        if (m_status != Status::Open || text.empty()) return;
        kx::CriticalSectionGuard guard(m_lock);
        DWORD written = 0;
        ::WriteConsoleW(m_handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    WriteBytes(ToUtf8(text));
}

void OutputStream::WriteBytes(const std::string& bytes)
{
    if (m_handle == nullptr || m_handle == INVALID_HANDLE_VALUE || m_status != Status::Open || bytes.empty()) return;
    if (m_console) {
        Write(FromUtf8ForDisplay(bytes));
        return;
    }
    kx::CriticalSectionGuard guard(m_lock);
    m_buffer += bytes;
    if (!m_buffered || m_buffer.size() >= kFlushThreshold) FlushLocked();
}

void OutputStream::Flush() noexcept
{
    kx::CriticalSectionGuard guard(m_lock);
    FlushLocked();
}

void OutputStream::FlushLocked() noexcept
{
    size_t offset = 0;
    while (offset < m_buffer.size() && m_status == Status::Open) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(m_buffer.size() - offset);
        const BOOL ok = ::WriteFile(m_handle, m_buffer.data() + offset, chunk, &written, nullptr);
        if (ok && written > 0) {
            offset += written;
            continue;
        }
        m_failureCode = ok ? ERROR_WRITE_FAULT : ::GetLastError();
        m_status = IsReaderGone(m_failureCode) ? Status::ReaderGone : Status::Failed;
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
    static OutputStream stream(STD_ERROR_HANDLE, false, true);
    return stream;
}
