#include "TestQuerySink.h"
#include "support/HResult.h"
#include "support/UniqueResource.h"

using Microsoft::WRL::ComPtr;

namespace kx::test {

HRESULT TestQuerySink::Create(ComPtr<TestQuerySink>* sink) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, sink);
    return MakeObject(*sink);
}

void TestQuerySink::Record(SinkCall call)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.push_back(std::move(call));
    m_changed.notify_all();
}

STDMETHODIMP TestQuerySink::OnResult(IKXSearchQueryResult* result) noexcept
{
    if (m_gate != nullptr) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_paused;
        }
        m_changed.notify_all();
        ::WaitForSingleObject(m_gate, INFINITE);
    }
    if (m_delay != 0) ::Sleep(m_delay);
    kx::UniqueBstr name;
    if (result != nullptr) result->GetName(name.Receive());
    const std::wstring text = name ? std::wstring(name.Get()) : std::wstring();
    Record({SinkCall::Kind::Result, 0, text, result, ::GetCurrentThreadId()});

    HRESULT answer = S_OK;
    IKXSearchQueryHandle* callOn = nullptr;
    HandleCall call = HandleCall::Stop;
    ComPtr<IKXSearchQueryHandle> release;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_results;
        if (!m_failName.empty() && text == m_failName) answer = m_failResult;
        if (m_results == m_callAtResult) callOn = std::exchange(m_callHandle, nullptr);
        call = m_call;
        // Swap, not move-assign: mingw's ComPtr move assignment copies.
        if (m_results == m_releaseAtResult) release.Swap(m_releaseHandle);
    }
    // Called outside the lock: both may reach back into this sink.
    MakeHandleCall(callOn, call);
    release.Reset();
    return answer;
}

STDMETHODIMP TestQuerySink::OnError(HRESULT, BSTR) noexcept
{
    return S_OK;
}

STDMETHODIMP TestQuerySink::OnMessage(BSTR) noexcept
{
    return S_OK;
}

STDMETHODIMP TestQuerySink::OnStateChanged(long state) noexcept
{
    IKXSearchQueryHandle* callOn = nullptr;
    HandleCall call = HandleCall::Stop;
    ComPtr<IKXSearchQueryHandle> release;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (state == m_callAtState) callOn = std::exchange(m_callHandle, nullptr);
        call = m_call;
        if (state == m_releaseAtState) release.Swap(m_releaseHandle);
    }
    MakeHandleCall(callOn, call);
    // Recorded before the release, so that a waiter never sees the state
    // before the reference is gone; recorded after the call, for the same reason.
    release.Reset();
    Record({SinkCall::Kind::State, state, std::wstring(), nullptr, ::GetCurrentThreadId()});
    return S_OK;
}

STDMETHODIMP TestQuerySink::OnProgressChanged(double) noexcept
{
    Record({SinkCall::Kind::Progress, 0, std::wstring(), nullptr, ::GetCurrentThreadId()});
    return S_OK;
}

void TestQuerySink::FailResultNamed(const std::wstring& name, HRESULT hr)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_failName = name;
    m_failResult = hr;
}

void TestQuerySink::CallAtResult(size_t count, IKXSearchQueryHandle* handle, HandleCall call)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_callAtResult = count;
    m_callHandle = handle;
    m_call = call;
}

void TestQuerySink::CallAtState(long state, IKXSearchQueryHandle* handle, HandleCall call)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_callAtState = state;
    m_callHandle = handle;
    m_call = call;
}

void TestQuerySink::MakeHandleCall(IKXSearchQueryHandle* handle, HandleCall call)
{
    if (handle == nullptr) return;
    const HRESULT result = call == HandleCall::Start ? handle->Start() : handle->Stop();
    std::lock_guard<std::mutex> guard(m_lock);
    m_callResult = result;
}

HRESULT TestQuerySink::HandleCallResult() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_callResult;
}

void TestQuerySink::PauseResultsUntil(HANDLE gate)
{
    m_gate = gate;
}

void TestQuerySink::DelayResults(DWORD milliseconds)
{
    m_delay = milliseconds;
}

void TestQuerySink::ReleaseAtResult(size_t count, ComPtr<IKXSearchQueryHandle> handle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_releaseAtResult = count;
    m_releaseHandle.Swap(handle);
}

void TestQuerySink::ReleaseAtState(long state, ComPtr<IKXSearchQueryHandle> handle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_releaseAtState = state;
    m_releaseHandle.Swap(handle);
}

bool TestQuerySink::WaitForPausedResult(DWORD timeoutMilliseconds)
{
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMilliseconds), [&] { return m_paused > 0; });
}

bool TestQuerySink::WaitForStates(size_t count, DWORD timeoutMilliseconds)
{
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMilliseconds), [&] {
        size_t states = 0;
        for (const SinkCall& call : m_calls) states += call.kind == SinkCall::Kind::State ? 1 : 0;
        return states >= count;
    });
}

std::vector<long> TestQuerySink::States() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<long> states;
    for (const SinkCall& call : m_calls) {
        if (call.kind == SinkCall::Kind::State) states.push_back(call.state);
    }
    return states;
}

std::vector<std::wstring> TestQuerySink::ResultNames() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<std::wstring> names;
    for (const SinkCall& call : m_calls) {
        if (call.kind == SinkCall::Kind::Result) names.push_back(call.name);
    }
    return names;
}

std::vector<ComPtr<IKXSearchQueryResult>> TestQuerySink::Results() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<ComPtr<IKXSearchQueryResult>> results;
    for (const SinkCall& call : m_calls) {
        if (call.kind == SinkCall::Kind::Result) results.push_back(call.result);
    }
    return results;
}

std::vector<SinkCall> TestQuerySink::Calls() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
}

void TestQuerySink::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.clear();
    m_results = 0;
}

} // namespace kx::test
