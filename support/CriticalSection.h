// A critical section and the guard that holds it for one scope.
#pragma once
#include <windows.h>
#include "HResult.h"

namespace kx {

class CriticalSection
{
public:
    CriticalSection() noexcept = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    ~CriticalSection() { Term(); }

    // Spin count 0, as for every lock of the system.
    HRESULT Init() noexcept
    {
        if (m_initialized) return S_OK;
        if (!::InitializeCriticalSectionAndSpinCount(&m_section, 0)) return HResultFromLastError();
        m_initialized = true;
        return S_OK;
    }
    void Term() noexcept
    {
        if (!m_initialized) return;
        ::DeleteCriticalSection(&m_section);
        m_initialized = false;
    }
    bool IsInitialized() const noexcept { return m_initialized; }
    void Enter() noexcept { ::EnterCriticalSection(&m_section); }
    void Leave() noexcept { ::LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION m_section{};
    bool m_initialized = false;
};

class [[nodiscard]] CriticalSectionGuard
{
public:
    explicit CriticalSectionGuard(CriticalSection& section) noexcept : m_section(section) { m_section.Enter(); }
    ~CriticalSectionGuard() { m_section.Leave(); }
    CriticalSectionGuard(const CriticalSectionGuard&) = delete;
    CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

private:
    CriticalSection& m_section;
};

} // namespace kx
