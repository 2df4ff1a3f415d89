// What the engine hears of a query: its state and progress, told to its sink
// under one lock so that notifications never overlap and arrive in order.
// Shared by the handle and each of its runs, so that a run whose handle was
// released inside a sink call still ends as the sink expects.
#pragma once
#include <windows.h>
#include <atomic>
#include <wrl/client.h>
#include "KXSearchQuery.h"
#include "support/CriticalSection.h"

class QueryStatus
{
public:
    // sink may be null (a refinement without a sink). The lock is initialised
    // by Init.
    explicit QueryStatus(IKXSearchQuerySink* sink) noexcept : m_sink(sink) {}
    HRESULT Init() noexcept { return m_lock.Init(); }

    long State() const noexcept { return m_state.load(); }
    double Progress() const noexcept { return m_progress.load(); }
    IKXSearchQuerySink* Sink() const noexcept { return m_sink.Get(); }

    // Stores the state and tells the sink (whose answer is ignored).
    void SetState(long state) noexcept;
    // Stores the progress and gives the sink's answer (S_OK without a sink).
    HRESULT SetProgress(double progress) noexcept;

private:
    kx::CriticalSection m_lock;
    const Microsoft::WRL::ComPtr<IKXSearchQuerySink> m_sink;
    std::atomic<long> m_state{QueryStateIdle};
    std::atomic<double> m_progress{-1.0};
};
