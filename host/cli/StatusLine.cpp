#include "StatusLine.h"
#include "OutputStream.h"
#include "support/ComException.h"

StatusLine::StatusLine() noexcept
{
    // Cannot fail on any supported system version.
    m_lock.Init();
}

bool StatusLine::Possible(bool traceShown) noexcept
{
    return !traceShown && StandardError().IsTerminal() &&
           (StandardOutput().IsTerminal() || StandardOutput().IsDiskFile());
}

void StatusLine::Show(const std::wstring& text) noexcept
{
    kx::CriticalSectionGuard guard(m_lock);
    kx::GuardedCall([&]() -> HRESULT {
        // What is printed comes first; the count stays the last line.
        if (StandardOutput().IsTerminal()) StandardOutput().Flush();
        const std::wstring padding(m_shownLength > text.size() ? m_shownLength - text.size() : 0, L' ');
        StandardError().Write(L"\r" + text + padding);
        m_shownLength = text.size();
        return S_OK;
    });
}

void StatusLine::BeforeResult() noexcept
{
    if (!StandardOutput().IsTerminal()) return;
    Clear();
}

void StatusLine::Clear() noexcept
{
    kx::CriticalSectionGuard guard(m_lock);
    ClearLocked();
}

void StatusLine::ClearLocked() noexcept
{
    if (m_shownLength == 0) return;
    kx::GuardedCall([&]() -> HRESULT {
        StandardError().Write(L"\r" + std::wstring(m_shownLength, L' ') + L"\r");
        return S_OK;
    });
    m_shownLength = 0;
}

void StatusLine::WriteErrorLine(const std::wstring& line)
{
    kx::CriticalSectionGuard guard(m_lock);
    ClearLocked();
    StandardError().Write(line + L"\n");
}

StatusLine& LiveStatusLine() noexcept
{
    static StatusLine line;
    return line;
}
