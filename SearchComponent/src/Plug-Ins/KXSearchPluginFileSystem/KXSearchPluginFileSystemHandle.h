// One query: the rewritten syntax tree, the engine's sink, a private copy of
// the folders, the data-services components and the results found so far.
// The search runs on one worker thread per Start.
#pragma once
#include <windows.h>
#include <atomic>
#include <optional>
#include <string>
#include <vector>
#include <wrl/client.h>
#include "KXDataServices.h"
#include "KXSearchQuery.h"
#include "KXSearchSyntax.h"
#include "KXValues.h"
#include "FolderList.h"
#include "FolderWalker.h"
#include "support/CriticalSection.h"
#include "support/MetaDataReader.h"
#include "support/UniqueResource.h"
#include "support/com/ComObject.h"

class CKXSearchASTEvaluator;

// The worker's lifetime, apart from the state the sink hears. One atomic
// value; each move names the thread that may make it:
//   None -> Starting           Start (caller), before a restart's Aborted and the suspended
//                              worker are made; back to None when the thread cannot be made
//   Starting -> Working        Start (caller), after the sink heard Running, before the resume
//   Working -> Stopping        Stop, a restart or destruction (caller), which then waits for the worker
//   Starting|Working -> StopAskedInSinkCall
//                              Stop from inside a sink call: on the worker, or in Start's Running.
//                              Nobody can wait, so the worker announces Aborted after its end
//   Working|Stopping|StopAskedInSinkCall -> Abandoned
//                              the last release, inside a sink call on the worker, which deletes the handle
//   Working|Stopping|StopAskedInSinkCall -> Ended
//                              the worker, after its last sink call; its thread handle is still held
//   Ended -> None              whoever waits for the worker's thread and closes it
// Start is refused while Starting (a sink call in Start) and on the worker:
// either would wait for itself, or make two runs of one Start.
enum class WorkerPhase : long
{
    None,
    Starting,
    Working,
    Stopping,
    StopAskedInSinkCall,
    Abandoned,
    Ended,
};

using ResultList = std::vector<Microsoft::WRL::ComPtr<IKXSearchQueryResult>>;

class CKXSearchPluginFileSystemHandle : public IKXSearchQueryHandle,
                                        public IKXSearchQueryRefinement,
                                        public CComObjectRootEx<CComMultiThreadModel>
{
public:
    BEGIN_COM_MAP(CKXSearchPluginFileSystemHandle)
        COM_INTERFACE_ENTRY(IKXSearchQueryHandle)
        COM_INTERFACE_ENTRY(IKXSearchQueryRefinement)
    END_COM_MAP()

    CKXSearchPluginFileSystemHandle() noexcept = default;
    HRESULT FinalConstruct() noexcept;

    // IKXSearchQueryHandle
    STDMETHOD(GetTag)(long* tag) noexcept override;
    STDMETHOD(GetProgress)(double* progress) noexcept override;
    STDMETHOD(GetState)(long* state) noexcept override;
    STDMETHOD(EnumerateResults)(IKXSearchQueryResultEnumerator** results) noexcept override;
    STDMETHOD(Stop)() noexcept override;
    STDMETHOD(Start)() noexcept override;

    virtual ~CKXSearchPluginFileSystemHandle();
    virtual HRESULT SetTag(long tag) noexcept; // kept for the vtable's layout: nothing sets a tag
    virtual HRESULT SetState(long state) noexcept;
    virtual HRESULT SetProgress(double progress) noexcept; // kept for the vtable's layout: no progress is told

    // IKXSearchQueryRefinement
    STDMETHOD(RefineQuery)(IKXSearchConfigHolder* holder, IKXSearchQuerySink* sink,
                           IKXSearchQueryHandle** handle) noexcept override;

    HRESULT InitializeHandle(IKXSearchSyntaxNode* root, IKXSearchQuerySink* sink,
                             const FolderEntries& folders) noexcept;

    const FolderEntries& Folders() const noexcept { return m_folders; }
    // A snapshot of the results, never taken in the middle of an append.
    HRESULT CopyResults(ResultList& copy) const noexcept;
    HRESULT SetEarlierResults(const ResultList& results) noexcept;
    void SetRefinement(bool refinement) noexcept { m_refinement = refinement ? 1 : 0; }

    // Called by the framework on the last release: a handle released on its
    // own worker thread (from inside a sink call) deletes itself when the
    // worker is done with it.
    bool DeferFinalDelete() noexcept;

private:
    class WalkSink;

    static unsigned __stdcall ProcessQueryThread(void* argument);
    // Stop without holding a reference of its own, as destruction needs it.
    HRESULT StopRun() noexcept;
    HRESULT RunQuery() noexcept;
    void EndRun(HRESULT runResult) noexcept;
    HRESULT WalkFolder(CKXSearchASTEvaluator& evaluator, const wchar_t* path, long flags);
    HRESULT RefineResult(CKXSearchASTEvaluator& evaluator, IKXSearchQueryResult* result);
    void TestEntry(CKXSearchASTEvaluator& evaluator, const WalkedEntry& entry, HRESULT& status);
    void KeepResult(IKXSearchQueryResult* result);

    bool OnWorkerThread() const noexcept;
    // The walk gives up at the next entry.
    bool StopRequested() const noexcept;
    // False when the phase was not from.
    bool MovePhase(WorkerPhase from, WorkerPhase to) noexcept;
    // Asks a working worker to stop and waits for its end. False when the
    // worker announces Aborted itself (a stop asked from inside a sink call).
    bool EndWorker() noexcept;
    // Waits for the worker's thread, closes it and leaves the phase None.
    void WaitForWorkerEnd() noexcept;
    QueryState CurrentState() const noexcept { return static_cast<QueryState>(m_state.load()); }

    Microsoft::WRL::ComPtr<IKXSearchSyntaxNode> m_syntaxTree;
    Microsoft::WRL::ComPtr<IKXSearchQuerySink> m_sink;
    kx::UniqueHandle m_workerThread;
    unsigned m_workerThreadId = 0;
    kx::CriticalSection m_stateLock;
    FolderEntries m_folders;
    Microsoft::WRL::ComPtr<IKXValueFactory> m_valueFactory;
    // The three data-services components; its URI access factory is also each result's.
    MetaDataReader m_metaDataReader;
    ResultList m_results;
    ResultList m_earlierResults;
    long m_refinement = 0;
    std::atomic<long> m_tag{0};
    std::atomic<long> m_state{QueryStateIdle};
    std::atomic<double> m_progress{-1.0};

    // Guards m_results: the worker appends while a refinement copies.
    mutable kx::CriticalSection m_resultsLock;
    std::atomic<WorkerPhase> m_phase{WorkerPhase::None};
};

// A new query handle (not started) with a reference for the caller.
HRESULT CreateQueryHandle(IKXSearchSyntaxNode* root, IKXSearchQuerySink* sink, const FolderList& folders,
                          CKXSearchPluginFileSystemHandle** handle) noexcept;
// A new handle that re-tests the parent's present results; sink may be null.
HRESULT CreateRefinementHandle(CKXSearchPluginFileSystemHandle* parent, IKXSearchSyntaxNode* root,
                               IKXSearchQuerySink* sink, CKXSearchPluginFileSystemHandle** handle) noexcept;
