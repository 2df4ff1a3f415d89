// The live count on standard error while a search runs, and the one rule that
// keeps it from mixing with anything else: it shows only where nothing but
// kxsearch writes (standard error a terminal, standard output the same
// terminal or a file, never a pipe, whose reader may write to the terminal
// too), it is erased before each result that goes to the terminal and before
// each line kxsearch writes to standard error, and at the end of every step.
#pragma once
#include <string>
#include "support/CriticalSection.h"

class StatusLine
{
public:
    StatusLine() noexcept;
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    // Whether the count may show at all for this run's standard handles (and --trace, which writes there too).
    static bool Possible(bool traceShown) noexcept;
    // Replaces the count shown.
    void Show(const std::wstring& text) noexcept;
    // Before a result is written: the count goes if results reach the terminal.
    void BeforeResult() noexcept;
    void Clear() noexcept;
    // One line on standard error, the count erased first; may throw std::bad_alloc.
    void WriteErrorLine(const std::wstring& line);

private:
    void ClearLocked() noexcept;

    kx::CriticalSection m_lock;
    size_t m_shownLength = 0; // 0: nothing shown
};

// The process's status line (standard error).
StatusLine& LiveStatusLine() noexcept;
