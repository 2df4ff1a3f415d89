#include "QueryRun.h"
#include "support/HResult.h"
#include "support/UniqueResource.h"
#include "dataservices/FileStreamReadStop.h"

namespace {

// How often the live count on a terminal is brought up to date.
constexpr DWORD kProgressIntervalMs = 100;

// Set by Ctrl-C, Ctrl-Break and closing the console; made once per process.
kx::UniqueHandle g_interrupt;

BOOL WINAPI OnConsoleControl(DWORD type) noexcept
{
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT) return FALSE;
    ::SetEvent(g_interrupt.Get());
    return TRUE;
}

RunOutcome OutcomeOfStop(StopReason reason) noexcept
{
    switch (reason) {
    case StopReason::EnoughResults: return RunOutcome::EnoughResults;
    case StopReason::OutputGone: return RunOutcome::OutputGone;
    case StopReason::OutputFailed: return RunOutcome::OutputFailed;
    case StopReason::None: break;
    }
    return RunOutcome::Interrupted;
}

} // namespace

HRESULT InstallInterruptHandler() noexcept
{
    g_interrupt.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    RETURN_LAST_ERROR_IF(!g_interrupt);
    RETURN_LAST_ERROR_IF(!::SetConsoleCtrlHandler(OnConsoleControl, TRUE));
    return S_OK;
}

HRESULT StopQuery(IKXSearchQueryHandle* handle) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, handle);
    StopFileStreamReads(); // the worker may be deep in one large file
    return handle->Stop();
}

HRESULT RunToEnd(IKXSearchQueryHandle* handle, CKXSearchCliQuerySink* sink, RunOutcome* outcome) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, outcome);
    RETURN_HR_IF_NULL(E_POINTER, handle);
    RETURN_HR_IF_NULL(E_POINTER, sink);
    RETURN_HR_IF(E_UNEXPECTED, !g_interrupt);
    RETURN_IF_FAILED(handle->Start());
    const HANDLE waits[] = {sink->RunEndedEvent(), g_interrupt.Get(), sink->StopWantedEvent()};
    DWORD woken = WAIT_TIMEOUT;
    while (woken == WAIT_TIMEOUT) {
        sink->ShowProgress();
        woken = ::WaitForMultipleObjects(ARRAYSIZE(waits), waits, FALSE, kProgressIntervalMs);
    }
    RETURN_LAST_ERROR_IF(woken == WAIT_FAILED);
    if (woken != WAIT_OBJECT_0) {
        *outcome = woken == WAIT_OBJECT_0 + 1 ? RunOutcome::Interrupted : OutcomeOfStop(sink->StopWanted());
        return StopQuery(handle);
    }
    long state = 0;
    RETURN_IF_FAILED(handle->GetState(&state));
    *outcome = state == QueryStateCompleted ? RunOutcome::Completed : RunOutcome::Aborted;
    return S_OK;
}
