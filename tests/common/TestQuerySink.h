// A test stand-in for the engine's query sink. It records every call with
// its thread, and can be told to fail OnResult for a named result, to call
// Stop or Start on a handle, or to release a handle reference from inside a
// callback.
//
//   ComPtr<kx::test::TestQuerySink> sink;
//   ASSERT_EQ(S_OK, kx::test::TestQuerySink::Create(&sink));
//   ... handle->Start() ...
//   ASSERT_TRUE(sink->WaitForStates(2));   // e.g. Running, Completed
//   sink->States();                         // every state heard, in order
#pragma once
#include <windows.h>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>
#include <wrl/client.h>
#include "KXSearchQuery.h"
#include "support/com/ComObject.h"

namespace kx::test {

struct SinkCall
{
    enum class Kind
    {
        Result,
        State,
        Progress
    } kind;
    long state;
    std::wstring name;
    Microsoft::WRL::ComPtr<IKXSearchQueryResult> result;
    DWORD threadId;
};

class TestQuerySink : public CComObjectRootEx<CComMultiThreadModel>, public IKXSearchQuerySink
{
public:
    BEGIN_COM_MAP(TestQuerySink)
        COM_INTERFACE_ENTRY(IKXSearchQuerySink)
    END_COM_MAP()

    static HRESULT Create(Microsoft::WRL::ComPtr<TestQuerySink>* sink) noexcept;
    virtual ~TestQuerySink() = default;

    STDMETHOD(OnResult)(IKXSearchQueryResult* result) noexcept override;
    STDMETHOD(OnError)(HRESULT error, BSTR description) noexcept override;
    STDMETHOD(OnMessage)(BSTR message) noexcept override;
    STDMETHOD(OnStateChanged)(long state) noexcept override;
    STDMETHOD(OnProgressChanged)(double progress) noexcept override;

    // OnResult answers hr for the result of this name.
    void FailResultNamed(const std::wstring& name, HRESULT hr);
    enum class HandleCall
    {
        Stop,
        Start
    };
    // Calls handle->Stop() or Start() from inside the count-th OnResult
    // (1-based), or from inside OnStateChanged(state); no reference is kept.
    void CallAtResult(size_t count, IKXSearchQueryHandle* handle, HandleCall call = HandleCall::Stop);
    void CallAtState(long state, IKXSearchQueryHandle* handle, HandleCall call = HandleCall::Stop);
    // What that call returned (S_FALSE until it was made).
    HRESULT HandleCallResult() const;
    // Releases the given reference from inside the count-th OnResult, or from
    // inside OnStateChanged(state).
    void ReleaseAtResult(size_t count, Microsoft::WRL::ComPtr<IKXSearchQueryHandle> handle);
    void ReleaseAtState(long state, Microsoft::WRL::ComPtr<IKXSearchQueryHandle> handle);
    // Every OnResult first waits for the gate (an event), then sleeps delay.
    void PauseResultsUntil(HANDLE gate);
    // Waits until an OnResult waits for the gate.
    bool WaitForPausedResult(DWORD timeoutMilliseconds = 30000);
    void DelayResults(DWORD milliseconds);

    // Waits until at least count states were heard.
    bool WaitForStates(size_t count, DWORD timeoutMilliseconds = 30000);
    std::vector<long> States() const;
    std::vector<std::wstring> ResultNames() const;
    std::vector<Microsoft::WRL::ComPtr<IKXSearchQueryResult>> Results() const;
    std::vector<SinkCall> Calls() const;
    void Clear();

private:
    void Record(SinkCall call);
    void MakeHandleCall(IKXSearchQueryHandle* handle, HandleCall call);

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<SinkCall> m_calls;
    size_t m_results = 0;
    std::wstring m_failName;
    HRESULT m_failResult = S_OK;
    size_t m_callAtResult = 0;
    long m_callAtState = -1;
    IKXSearchQueryHandle* m_callHandle = nullptr;
    HandleCall m_call = HandleCall::Stop;
    HRESULT m_callResult = S_FALSE;
    size_t m_releaseAtResult = 0;
    long m_releaseAtState = -1;
    Microsoft::WRL::ComPtr<IKXSearchQueryHandle> m_releaseHandle;
    HANDLE m_gate = nullptr;
    size_t m_paused = 0;
    DWORD m_delay = 0;
};

} // namespace kx::test
