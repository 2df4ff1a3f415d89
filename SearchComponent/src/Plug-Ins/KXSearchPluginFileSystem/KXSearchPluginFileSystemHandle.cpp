#include "KXSearchPluginFileSystemHandle.h"
#include "evaluation/SearchPropertyMapping.h"
#include "support/ComException.h"
#include "support/HResult.h"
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
    RETURN_IF_FAILED(m_runLock.Init());
    return kx::GuardedCall([&] {
        m_status = std::make_shared<QueryStatus>(nullptr);
        return m_status->Init();
    });
}

CKXSearchPluginFileSystemHandle::~CKXSearchPluginFileSystemHandle()
{
    if (InsideRunSinkCall()) {
        // Released inside a sink call of its run: the run ends by itself and
        // announces the Aborted that destruction would.
        m_run->EndAbortedWithoutWaiting();
    } else {
        StopRun();
        WaitForWorkerEnd();
    }
    ReplaceRun(nullptr);
    m_workerThread.Reset();
    m_syntaxTree.Reset();
    m_valueFactory.Reset();
    m_metaDataReader = MetaDataReader();
    m_folders.Clear();
    m_earlierResults.clear();
    m_status.reset();
}

HRESULT CKXSearchPluginFileSystemHandle::InitializeHandle(IKXSearchSyntaxNode* root, IKXSearchQuerySink* sink,
                                                          const FolderEntries& folders) noexcept
{
    const HRESULT mapped = MapSearchProperties(root, m_syntaxTree.ReleaseAndGetAddressOf());
    RETURN_IF_FAILED(kx::GuardedCall([&] {
        m_status = std::make_shared<QueryStatus>(sink);
        return m_status->Init();
    }));
    RETURN_IF_FAILED(m_folders.CopyFrom(folders));
    RETURN_IF_FAILED(mapped);

    ComPtr<IKXValueFactoryProvider> provider;
    RETURN_IF_FAILED(::CoCreateInstance(CLSID_KXValueFactoryProvider, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&provider)));
    RETURN_IF_FAILED(provider->GetValueFactory(m_valueFactory.ReleaseAndGetAddressOf()));
    provider.Reset();

    if (FAILED(m_metaDataReader.Create())) {
        return kx::GuardedCall([] {
            TraceStatement(kx::messages::DataServicesUnavailable);
            return S_OK;
        });
    }
    return S_OK;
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
    copy.clear();
    ComPtr<SearchRun> run;
    {
        kx::CriticalSectionGuard guard(m_runLock);
        run = m_run;
    }
    return run != nullptr ? run->CopyResults(copy) : S_OK;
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
    *progress = m_status->Progress();
    return S_OK;
}

STDMETHODIMP CKXSearchPluginFileSystemHandle::GetState(long* state) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, state);
    *state = m_status->State();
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
    m_status->SetState(state);
    return S_OK;
}

HRESULT CKXSearchPluginFileSystemHandle::SetProgress(double progress) noexcept
{
    return m_status->SetProgress(progress);
}

void CKXSearchPluginFileSystemHandle::ReplaceRun(const ComPtr<SearchRun>& run) noexcept
{
    kx::CriticalSectionGuard guard(m_runLock);
    m_run = run;
}

bool CKXSearchPluginFileSystemHandle::InsideRunSinkCall() const noexcept
{
    return m_run != nullptr && (m_run->Phase() == RunPhase::Starting || m_run->OnWorkerThread());
}

bool CKXSearchPluginFileSystemHandle::EndWorker() noexcept
{
    const bool workerAnnouncesAborted =
        !m_run->MovePhase(RunPhase::Working, RunPhase::Stopping) && m_run->Phase() == RunPhase::EndsAborted;
    WaitForWorkerEnd();
    return !workerAnnouncesAborted;
}

void CKXSearchPluginFileSystemHandle::WaitForWorkerEnd() noexcept
{
    if (!m_workerThread) return;
    ::WaitForSingleObject(m_workerThread.Get(), INFINITE);
    m_workerThread.Reset();
}

STDMETHODIMP CKXSearchPluginFileSystemHandle::Stop() noexcept
{
    // The sink may drop the last reference while it hears Aborted.
    const ComPtr<IKXSearchQueryHandle> self(this);
    return StopRun();
}

HRESULT CKXSearchPluginFileSystemHandle::StopRun() noexcept
{
    if (!m_workerThread || m_run == nullptr) return S_OK;
    long state = 0;
    RETURN_IF_FAILED(GetState(&state));
    if (!IsRunningOrCompleted(static_cast<QueryState>(state))) return S_OK;
    // From inside a sink call the worker cannot be waited for: on the worker
    // it is this very thread, in Start it is not resumed yet.
    if (InsideRunSinkCall()) {
        m_run->EndAbortedWithoutWaiting();
        return S_OK;
    }
    return EndWorker() ? SetState(QueryStateAborted) : S_OK;
}

STDMETHODIMP CKXSearchPluginFileSystemHandle::Start() noexcept
{
    // From a sink call on the worker, a new run would wait for this very
    // thread to end; from a sink call in Start, it would be a second run.
    if (InsideRunSinkCall()) return HRESULT_FROM_WIN32(ERROR_POSSIBLE_DEADLOCK);
    // The sink may drop the last reference while it hears Aborted (a restart)
    // or Running: the handle must live until its suspended worker runs.
    const ComPtr<IKXSearchQueryHandle> self(this);
    long state = 0;
    RETURN_IF_FAILED(GetState(&state));
    // The implicit stop of a restart; a run that ended Aborted by itself still
    // holds its thread.
    const bool announceAborted =
        m_run != nullptr && IsRunningOrCompleted(static_cast<QueryState>(state)) && EndWorker();
    WaitForWorkerEnd();
    // The new run, in phase Starting, refuses a nested Start before Aborted
    // is announced; the earlier run's results go with it.
    RunInputs inputs{m_syntaxTree, m_metaDataReader, m_valueFactory, m_status, m_refinement != 0};
    ComPtr<SearchRun> run;
    const HRESULT made = SearchRun::Create(std::move(inputs), m_folders, m_earlierResults, run);
    ReplaceRun(run);
    if (announceAborted) SetState(QueryStateAborted);
    if (FAILED(made) || FAILED(run->CreateWorker(m_workerThread))) {
        ReplaceRun(nullptr);
        return E_FAIL;
    }
    SetState(QueryStateRunning);
    m_run->MovePhase(RunPhase::Starting, RunPhase::Working);
    return ::ResumeThread(m_workerThread.Get()) == 1 ? S_OK : E_FAIL;
}
