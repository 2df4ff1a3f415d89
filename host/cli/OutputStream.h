// Output to a standard handle: UTF-16 to a console, bytes (UTF-8 text, and
// paths exactly as the file system spells them) to a file or pipe. Buffered
// output (results can number in the hundred thousands) is written when the
// buffer fills and on Flush; a console gets every write at once.
#pragma once
#include <windows.h>
#include <string>
#include "support/CriticalSection.h"

class OutputStream
{
public:
    // What became of the writes so far: a reader that went away (a closed
    // pipe: kxsearch ... | head) ends the output quietly; any other failure
    // (a full disk) loses output and is an error.
    enum class Status
    {
        Open,
        ReaderGone,
        Failed
    };

    // escapeControls: on a terminal, control characters in written text
    // (names in messages) are shown escaped; line ends and the status line's
    // carriage returns stay.
    OutputStream(DWORD standardHandle, bool buffered, bool escapeControls = false) noexcept;
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;
    ~OutputStream() { Flush(); }

    // A console or a character device: somewhere a person watches.
    bool IsTerminal() const noexcept { return m_terminal; }
    // A file on disk, which only its later reader sees.
    bool IsDiskFile() const noexcept { return m_diskFile; }
    // Thread-safe; may throw std::bad_alloc.
    void Write(const std::wstring& text);
    void WriteBytes(const std::string& bytes);
    void Flush() noexcept;
    Status State() const noexcept { return m_status; }
    // The Win32 error of the failed write (Status::Failed).
    DWORD FailureCode() const noexcept { return m_failureCode; }

private:
    void FlushLocked() noexcept;

    HANDLE m_handle;
    bool m_console;
    bool m_terminal;
    bool m_diskFile;
    bool m_buffered;
    bool m_escapeControls;
    volatile Status m_status = Status::Open;
    DWORD m_failureCode = ERROR_SUCCESS;
    kx::CriticalSection m_lock;
    std::string m_buffer;
};

// UTF-16 text as UTF-8 (lone surrogates become U+FFFD). May throw std::bad_alloc.
std::string ToUtf8(const std::wstring& text);
// UTF-8 bytes as UTF-16 for a console; bytes that are no UTF-8 become U+FFFD.
std::wstring FromUtf8ForDisplay(const std::string& bytes);

// The process's standard output and standard error.
OutputStream& StandardOutput() noexcept;
OutputStream& StandardError() noexcept;
