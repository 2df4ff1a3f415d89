// Text output to a standard handle: UTF-16 to a console, UTF-8 to a file or
// pipe. Buffered output (results can number in the hundred thousands) is
// written when the buffer fills and on Flush; a console gets every write at once.
#pragma once
#include <windows.h>
#include <string>
#include "support/CriticalSection.h"

class OutputStream
{
public:
    OutputStream(DWORD standardHandle, bool buffered) noexcept;
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;
    ~OutputStream() { Flush(); }

    // A console or a character device: somewhere a person watches.
    bool IsTerminal() const noexcept { return m_terminal; }
    // Thread-safe; may throw std::bad_alloc.
    void Write(const std::wstring& text);
    void Flush() noexcept;
    // The reader has gone (a closed pipe): nothing more can be written.
    bool IsClosed() const noexcept { return m_closed; }

private:
    void WriteUtf8(const std::wstring& text);
    void FlushLocked() noexcept;

    HANDLE m_handle;
    bool m_console;
    bool m_terminal;
    bool m_buffered;
    volatile bool m_closed = false;
    kx::CriticalSection m_lock;
    std::string m_buffer;
};

// The process's standard output and standard error.
OutputStream& StandardOutput() noexcept;
OutputStream& StandardError() noexcept;
