#include "KXSearchPluginFileSystemHandle.h"
#include <process.h>
#include "evaluation/KXSearchASTEvaluator.h"
#include "evaluation/SearchPropertyMapping.h"
#include "ThreadName.h"
#include "support/ComException.h"
#include "support/HResult.h"
#include "support/ScopedComApartment.h"
#include "TraceMessages.h"

using Microsoft::WRL::ComPtr;

namespace {

bool IsRunningOrCompleted(QueryState state) noexcept
{
    return state == QueryStateRunning || state == QueryStateCompleted;
}

} // namespace

HRESULT CKXSearchPluginFileSystemHandle::FinalConstruct() noexcept
{
    RETURN_IF_FAILED(m_stateLock.Init());
    return m_resultsLock.Init();
}

CKXSearchPluginFileSystemHandle::~CKXSearchPluginFileSystemHandle()
{
    if (m_phase == WorkerPhase::Abandoned) {
        // Deleted by its own worker after the run: nothing left to wait for.
        if (CurrentState() == QueryStateCompleted) SetState(QueryStateAborted);
    } else {
        StopRun();
        WaitForWorkerEnd();
    }
    m_syntaxTree.Reset();
    m_sink.Reset();
    m_valueFactory.Reset();
    m_metaDataFactoryRegistry.Reset();
    m_uriAccessFactory.Reset();
    m_mediaObjectMetaDataFactory.Reset();
    m_folders.Clear();
    m_results.clear();
    m_earlierResults.clear();
    m_workerThread.Reset();
}

HRESULT CKXSearchPluginFileSystemHandle::InitializeHandle(IKXSearchSyntaxNode* root, IKXSearchQuerySink* sink,
                                                          const FolderEntries& folders) noexcept
{
    const HRESULT mapped = MapSearchProperties(root, m_syntaxTree.ReleaseAndGetAddressOf());
    m_sink = sink;
    RETURN_IF_FAILED(m_folders.CopyFrom(folders));
    RETURN_IF_FAILED(mapped);

    ComPtr<IKXValueFactoryProvider> provider;
    RETURN_IF_FAILED(::CoCreateInstance(CLSID_KXValueFactoryProvider, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&provider)));
    RETURN_IF_FAILED(provider->GetValueFactory(m_valueFactory.ReleaseAndGetAddressOf()));
    provider.Reset();

    if (FAILED(CreateDataServices())) {
        return kx::GuardedCall([] {
            TraceStatement(kx::messages::DataServicesUnavailable);
            return S_OK;
        });
    }
    return S_OK;
}

HRESULT CKXSearchPluginFileSystemHandle::CreateDataServices() noexcept
{
    RETURN_IF_FAILED(::CoCreateInstance(CLSID_KXDSMetaDataFactoryRegistry, nullptr, CLSCTX_ALL,
                                        IID_PPV_ARGS(&m_metaDataFactoryRegistry)));
    RETURN_IF_FAILED(
        ::CoCreateInstance(CLSID_KXDSUriAccessFactory, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&m_uriAccessFactory)));
    return ::CoCreateInstance(CLSID_KXCFMediaObjectMetaDataFactory, nullptr, CLSCTX_ALL,
                              IID_PPV_ARGS(&m_mediaObjectMetaDataFactory));
}

HRESULT CreateQueryHandle(IKXSearchSyntaxNode* root, IKXSearchQuerySink* sink, const FolderList& folders,
                          CKXSearchPluginFileSystemHandle** handle) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, handle);
    *handle = nullptr;
    RETURN_HR_IF(E_POINTER, root == nullptr || sink == nullptr);
    ComPtr<CKXSearchPluginFileSystemHandle> object;
    RETURN_IF_FAILED(MakeObject(object));
    {
        kx::CriticalSectionGuard guard(folders.Lock());
        RETURN_IF_FAILED(object->InitializeHandle(root, sink, folders.Entries()));
    }
    object->SetRefinement(false);
    *handle = object.Detach();
    return S_OK;
}

HRESULT CreateRefinementHandle(CKXSearchPluginFileSystemHandle* parent, IKXSearchSyntaxNode* root,
                               IKXSearchQuerySink* sink, CKXSearchPluginFileSystemHandle** handle) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, handle);
    *handle = nullptr;
    RETURN_HR_IF(E_POINTER, parent == nullptr || root == nullptr);
    ComPtr<CKXSearchPluginFileSystemHandle> object;
    RETURN_IF_FAILED(MakeObject(object));
    RETURN_IF_FAILED(object->InitializeHandle(root, sink, parent->Folders()));
    object->SetRefinement(true);
    ResultList earlier;
    RETURN_IF_FAILED(parent->CopyResults(earlier));
    RETURN_IF_FAILED(object->SetEarlierResults(earlier));
    *handle = object.Detach();
    return S_OK;
}

HRESULT CKXSearchPluginFileSystemHandle::CopyResults(ResultList& copy) const noexcept
{
    kx::CriticalSectionGuard guard(m_resultsLock);
    return kx::GuardedCall([&] {
        copy = m_results;
        return S_OK;
    });
}

HRESULT CKXSearchPluginFileSystemHandle::SetEarlierResults(const ResultList& results) noexcept
{
    return kx::GuardedCall([&] {
        m_earlierResults = results;
        return S_OK;
    });
}

STDMETHODIMP CKXSearchPluginFileSystemHandle::GetTag(long* tag) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, tag);
    *tag = m_tag;
    return S_OK;
}

STDMETHODIMP CKXSearchPluginFileSystemHandle::GetProgress(double* progress) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, progress);
    *progress = m_progress;
    return S_OK;
}

STDMETHODIMP CKXSearchPluginFileSystemHandle::GetState(long* state) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, state);
    *state = m_state;
    return S_OK;
}

STDMETHODIMP CKXSearchPluginFileSystemHandle::EnumerateResults(IKXSearchQueryResultEnumerator** results) noexcept
{
    // Results reach the engine only through the sink.
    const HRESULT traced = kx::GuardedCall([] {
        TraceStatement(kx::messages::EnumerateResultsNotImplemented);
        return S_OK;
    });
    if (results != nullptr) *results = nullptr;
    return traced == E_OUTOFMEMORY ? traced : E_NOTIMPL;
}

HRESULT CKXSearchPluginFileSystemHandle::SetTag(long tag) noexcept
{
    m_tag = tag;
    return S_OK;
}

HRESULT CKXSearchPluginFileSystemHandle::SetState(long state) noexcept
{
    kx::CriticalSectionGuard guard(m_stateLock);
    m_state = state;
    if (m_sink != nullptr) m_sink->OnStateChanged(state);
    return S_OK;
}

HRESULT CKXSearchPluginFileSystemHandle::SetProgress(double progress) noexcept
{
    kx::CriticalSectionGuard guard(m_stateLock);
    m_progress = progress;
    return m_sink != nullptr ? m_sink->OnProgressChanged(progress) : S_OK;
}

bool CKXSearchPluginFileSystemHandle::OnWorkerThread() const noexcept
{
    const WorkerPhase phase = m_phase;
    const bool inRun = phase != WorkerPhase::None && phase != WorkerPhase::Starting && phase != WorkerPhase::Ended;
    return inRun && ::GetCurrentThreadId() == m_workerThreadId;
}

bool CKXSearchPluginFileSystemHandle::StopRequested() const noexcept
{
    const WorkerPhase phase = m_phase.load(std::memory_order_relaxed);
    return phase == WorkerPhase::Stopping || phase == WorkerPhase::StopAskedInSinkCall ||
           phase == WorkerPhase::Abandoned;
}

bool CKXSearchPluginFileSystemHandle::MovePhase(WorkerPhase from, WorkerPhase to) noexcept
{
    return m_phase.compare_exchange_strong(from, to);
}

bool CKXSearchPluginFileSystemHandle::EndWorker() noexcept
{
    const bool workerAnnouncesAborted =
        !MovePhase(WorkerPhase::Working, WorkerPhase::Stopping) && m_phase == WorkerPhase::StopAskedInSinkCall;
    WaitForWorkerEnd();
    return !workerAnnouncesAborted;
}

void CKXSearchPluginFileSystemHandle::WaitForWorkerEnd() noexcept
{
    if (!m_workerThread) return;
    ::WaitForSingleObject(m_workerThread.Get(), INFINITE);
    m_workerThread.Reset();
    m_workerThreadId = 0;
    m_phase = WorkerPhase::None;
}

bool CKXSearchPluginFileSystemHandle::DeferFinalDelete() noexcept
{
    if (!OnWorkerThread()) return false;
    // Nobody wants the rest of the run: end it as a destruction would.
    m_phase = WorkerPhase::Abandoned;
    return true;
}

STDMETHODIMP CKXSearchPluginFileSystemHandle::Stop() noexcept
{
    // The sink may drop the last reference while it hears Aborted.
    const ComPtr<IKXSearchQueryHandle> self(this);
    return StopRun();
}

HRESULT CKXSearchPluginFileSystemHandle::StopRun() noexcept
{
    if (!m_workerThread) return S_OK;
    long state = 0;
    RETURN_IF_FAILED(GetState(&state));
    if (!IsRunningOrCompleted(static_cast<QueryState>(state))) return S_OK;
    // From inside a sink call the worker cannot be waited for: on the worker
    // it is this very thread, in Start it is not resumed yet.
    if (m_phase == WorkerPhase::Starting || OnWorkerThread()) {
        if (!MovePhase(WorkerPhase::Starting, WorkerPhase::StopAskedInSinkCall)) {
            MovePhase(WorkerPhase::Working, WorkerPhase::StopAskedInSinkCall);
        }
        return S_OK;
    }
    return EndWorker() ? SetState(QueryStateAborted) : S_OK;
}

STDMETHODIMP CKXSearchPluginFileSystemHandle::Start() noexcept
{
    // From a sink call on the worker, a new run would wait for this very
    // thread to end; from a sink call in Start, it would be a second run.
    if (m_phase == WorkerPhase::Starting || OnWorkerThread()) return HRESULT_FROM_WIN32(ERROR_POSSIBLE_DEADLOCK);
    // The sink may drop the last reference while it hears Aborted (a restart)
    // or Running: the handle must live until its suspended worker runs.
    const ComPtr<IKXSearchQueryHandle> self(this);
    long state = 0;
    RETURN_IF_FAILED(GetState(&state));
    // The implicit stop of a restart; a run that ended Aborted by itself still
    // holds its thread.
    const bool announceAborted = IsRunningOrCompleted(static_cast<QueryState>(state)) && EndWorker();
    WaitForWorkerEnd();
    // Aborted is announced once the phase refuses a nested Start.
    m_phase = WorkerPhase::Starting;
    if (announceAborted) SetState(QueryStateAborted);
    {
        kx::CriticalSectionGuard guard(m_resultsLock);
        m_results.clear();
    }
    unsigned threadId = 0;
    m_workerThread.Reset(
        reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, &ProcessQueryThread, this, CREATE_SUSPENDED, &threadId)));
    m_workerThreadId = m_workerThread ? threadId : 0;
    if (!m_workerThread) {
        m_phase = WorkerPhase::None;
        return E_FAIL;
    }
    SetState(QueryStateRunning);
    MovePhase(WorkerPhase::Starting, WorkerPhase::Working);
    return ::ResumeThread(m_workerThread.Get()) == 1 ? S_OK : E_FAIL;
}

HRESULT CKXSearchPluginFileSystemHandle::RunQuery() noexcept
{
    return kx::GuardedCall([&]() -> HRESULT {
        // One evaluator serves every entry of the run.
        CKXSearchASTEvaluator evaluator;
        if (m_refinement != 0) {
            for (const ComPtr<IKXSearchQueryResult>& result : m_earlierResults) {
                RETURN_IF_FAILED(RefineResult(evaluator, result.Get()));
            }
            return S_OK;
        }
        for (const FolderEntry& folder : m_folders) {
            RETURN_IF_FAILED(WalkFolder(evaluator, folder.path.Get(), folder.flags));
        }
        return S_OK;
    });
}

void CKXSearchPluginFileSystemHandle::EndRun(HRESULT runResult) noexcept
{
    SetState(SUCCEEDED(runResult) ? QueryStateCompleted : QueryStateAborted);
    if (m_phase == WorkerPhase::StopAskedInSinkCall && CurrentState() == QueryStateCompleted) {
        SetState(QueryStateAborted);
    }
}

unsigned __stdcall CKXSearchPluginFileSystemHandle::ProcessQueryThread(void* argument)
{
    NameThreadForDebuggers("CKXSearchPluginFileSystemHandle::ProcessQueryThread");
    if (argument == nullptr) return 1;
    auto* handle = static_cast<CKXSearchPluginFileSystemHandle*>(argument);
    HMODULE module = nullptr;
    unsigned exitCode = 1;
    {
        const kx::ScopedComApartment apartment;
        // Without the apartment nothing can run; Aborted keeps anyone from waiting on Running.
        const HRESULT runResult = FAILED(apartment.Result()) ? apartment.Result() : handle->RunQuery();
        handle->EndRun(runResult);
        exitCode = SUCCEEDED(runResult) ? 0 : 1;
        // Only this thread abandons the handle, so nothing moves between the test and the move.
        if (handle->m_phase != WorkerPhase::Abandoned) {
            // From here on the handle may be destroyed by another thread at any time.
            handle->m_phase = WorkerPhase::Ended;
            return exitCode;
        }
        // The last reference went away inside a sink call on this thread. Keep
        // the module mapped until this thread has left its code.
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&ProcessQueryThread),
                             &module);
        delete handle;
    }
    if (module != nullptr) ::FreeLibraryAndExitThread(module, exitCode);
    return exitCode;
}
