/*
 * Stores each value before passing it to the sink, so State() and Progress() are already current
 * inside the call.
 */
#include "QueryStatus.h"

void QueryStatus::SetState(long state) noexcept
{
    kx::CriticalSectionGuard guard(m_lock);
    m_state = state;
    if (m_sink != nullptr) m_sink->OnStateChanged(state);
}

HRESULT QueryStatus::SetProgress(double progress) noexcept
{
    kx::CriticalSectionGuard guard(m_lock);
    m_progress = progress;
    return m_sink != nullptr ? m_sink->OnProgressChanged(progress) : S_OK;
}
