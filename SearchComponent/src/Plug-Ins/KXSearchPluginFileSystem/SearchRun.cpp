#include "SearchRun.h"
#include <process.h>
#include <new>
#include "EntryUnderTest.h"
#include "KXSearchPluginFileSystemResult.h"
#include "ThreadName.h"
#include "TraceMessages.h"
#include "evaluation/KXSearchASTEvaluator.h"
#include "support/BstrAllocation.h"
#include "support/ComException.h"
#include "support/HResult.h"
#include "support/ScopedComApartment.h"
#include "support/com/AtlModule.h"

using Microsoft::WRL::ComPtr;

SearchRun::SearchRun(RunInputs inputs) noexcept : m_inputs(std::move(inputs))
{
    g_binaryModule->Lock();
}

SearchRun::~SearchRun()
{
    g_binaryModule->Unlock();
}

HRESULT SearchRun::Create(RunInputs inputs, const FolderEntries& folders, const ResultList& earlier,
                          ComPtr<SearchRun>& run) noexcept
{
    run.Reset();
    SearchRun* made = new (std::nothrow) SearchRun(std::move(inputs));
    RETURN_IF_NULL_ALLOC(made);
    ComPtr<SearchRun> held(made);
    RETURN_IF_FAILED(held->m_resultsLock.Init());
    RETURN_IF_FAILED(held->m_inputs.refinement ? S_OK : held->m_folders.CopyFrom(folders));
    RETURN_IF_FAILED(kx::GuardedCall([&] {
        if (held->m_inputs.refinement) held->m_earlierResults = earlier;
        return S_OK;
    }));
    run = std::move(held);
    return S_OK;
}

ULONG SearchRun::AddRef() noexcept
{
    return ++m_references;
}

ULONG SearchRun::Release() noexcept
{
    const ULONG count = --m_references;
    if (count == 0) delete this;
    return count;
}

HRESULT SearchRun::CreateWorker(kx::UniqueHandle& thread) noexcept
{
    AddRef(); // the worker's, released as its last act
    unsigned threadId = 0;
    thread.Reset(
        reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, &WorkerThread, this, CREATE_SUSPENDED, &threadId)));
    if (!thread) {
        Release();
        return E_FAIL;
    }
    m_workerThreadId = threadId;
    return S_OK;
}

bool SearchRun::OnWorkerThread() const noexcept
{
    const RunPhase phase = m_phase;
    return phase != RunPhase::Starting && phase != RunPhase::Ended && ::GetCurrentThreadId() == m_workerThreadId;
}

bool SearchRun::StopRequested() const noexcept
{
    const RunPhase phase = m_phase.load(std::memory_order_relaxed);
    return phase == RunPhase::Stopping || phase == RunPhase::EndsAborted;
}

HRESULT SearchRun::CopyResults(ResultList& copy) const noexcept
{
    kx::CriticalSectionGuard guard(m_resultsLock);
    return kx::GuardedCall([&] {
        copy = m_results;
        return S_OK;
    });
}

unsigned __stdcall SearchRun::WorkerThread(void* argument)
{
    NameThreadForDebuggers("CKXSearchPluginFileSystemHandle::ProcessQueryThread");
    if (argument == nullptr) return 1;
    auto* run = static_cast<SearchRun*>(argument);
    unsigned exitCode = 1;
    {
        const kx::ScopedComApartment apartment;
        // Without the apartment nothing can run; Aborted keeps anyone from waiting on Running.
        const HRESULT runResult = FAILED(apartment.Result()) ? apartment.Result() : run->Run();
        run->End(runResult);
        exitCode = SUCCEEDED(runResult) ? 0 : 1;
    }
    // The run's release may drop the module's last lock: the module stays
    // mapped until this thread has left its code.
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&WorkerThread), &module);
    run->Release();
    if (module != nullptr) ::FreeLibraryAndExitThread(module, exitCode);
    return exitCode;
}

HRESULT SearchRun::Run() noexcept
{
    return kx::GuardedCall([&]() -> HRESULT {
        // One evaluator serves every entry of the run.
        CKXSearchASTEvaluator evaluator;
        m_evaluator = &evaluator;
        if (m_inputs.refinement) {
            for (const ComPtr<IKXSearchQueryResult>& result : m_earlierResults) {
                RETURN_IF_FAILED(RefineResult(result.Get()));
            }
            return S_OK;
        }
        for (const FolderEntry& folder : m_folders) {
            RETURN_IF_FAILED(FolderWalker(*this, folder.flags).Walk(folder.path.Get()));
        }
        return S_OK;
    });
}

void SearchRun::End(HRESULT runResult) noexcept
{
    QueryStatus& status = *m_inputs.status;
    status.SetState(SUCCEEDED(runResult) ? QueryStateCompleted : QueryStateAborted);
    // Stopped where nobody could wait, or its handle released inside a sink
    // call: the Aborted that a waiting Stop would announce.
    if (m_phase == RunPhase::EndsAborted && status.State() == QueryStateCompleted) status.SetState(QueryStateAborted);
    // From here on the handle may wait for this thread, and be destroyed, at any time.
    m_phase = RunPhase::Ended;
}

bool SearchRun::Matches(FileEvaluationContext& context)
{
    EntryUnderTest entry(m_inputs.reader, m_inputs.valueFactory.Get(), context);
    VARIANT_BOOL matched = VARIANT_FALSE;
    const HRESULT evaluated = m_evaluator->Evaluate(m_inputs.tree.Get(), &entry, &matched);
    return SUCCEEDED(evaluated) && matched != VARIANT_FALSE;
}

// A match becomes a result, handed to the sink at once; the hand-over's
// answer becomes the walk status.
void SearchRun::TestEntry(const WalkedEntry& entry, HRESULT& status)
{
    TraceStatement(kx::messages::Processing, entry.folderPrefix, static_cast<const wchar_t*>(entry.name));
    FileEvaluationContext context;
    context.path = kx::AllocateBstrOrThrow(entry.fullPath, ::SysStringLen(entry.fullPath));
    context.name = entry.name;
    context.listed = entry.listed;
    if (!Matches(context)) return;

    TraceStatement(kx::messages::Matched, static_cast<const wchar_t*>(entry.name));
    ComPtr<IKXSearchQueryResult> result;
    status =
        CreateResult(m_inputs.reader.UriAccessFactory(), entry.fullPath, entry.name, context.metaData.Get(), &result);
    if (FAILED(status) || result == nullptr) return;
    IKXSearchQuerySink* const sink = m_inputs.status->Sink();
    if (sink != nullptr) status = sink->OnResult(result.Get());
    KeepResult(result.Get());
}

// Refinement: an earlier result re-tested with the new tree, reusing its
// metadata, so that it usually opens no file. One whose path cannot be read
// is not tested: the run ends Aborted.
HRESULT SearchRun::RefineResult(IKXSearchQueryResult* result)
{
    RETURN_HR_IF_NULL(E_FAIL, result);
    FileEvaluationContext context;
    RETURN_IF_FAILED(result->GetPath(context.path.Receive()));
    kx::UniqueBstr name;
    RETURN_IF_FAILED(result->GetName(name.Receive()));
    context.name = name.Get();
    // Earlier results are always this module's own result objects.
    RETURN_IF_FAILED(static_cast<CKXSearchPluginFileSystemResult*>(result)->GetMetaData(&context.metaData));
    if (!Matches(context)) return S_OK;

    TraceStatement(kx::messages::Refined, static_cast<const wchar_t*>(context.path.Get()));
    HRESULT status = S_OK;
    IKXSearchQuerySink* const sink = m_inputs.status->Sink();
    if (sink != nullptr) status = sink->OnResult(result);
    KeepResult(result);
    return status;
}

void SearchRun::KeepResult(IKXSearchQueryResult* result)
{
    kx::CriticalSectionGuard guard(m_resultsLock);
    m_results.emplace_back(result);
}
