// One run of a query handle, from Start to its worker's end: what the worker
// needs (the rewritten tree, the folders or the earlier results, the
// metadata reader, the value factory, the status it announces) and the
// results it finds. The handle holds its latest run and the worker the run
// it works for, which it releases as its last act, with the module kept
// mapped until its thread has left the module's code. So the handle never
// waits for its own worker nor deletes itself, and a handle released inside
// a sink call leaves its run to end by itself.
#pragma once
#include <windows.h>
#include <atomic>
#include <memory>
#include <vector>
#include <wrl/client.h>
#include "KXSearchQuery.h"
#include "KXSearchSyntax.h"
#include "KXValues.h"
#include "FolderList.h"
#include "FolderWalker.h"
#include "QueryStatus.h"
#include "support/CriticalSection.h"
#include "support/MetaDataReader.h"
#include "support/UniqueResource.h"

class CKXSearchASTEvaluator;
struct FileEvaluationContext;

using ResultList = std::vector<Microsoft::WRL::ComPtr<IKXSearchQueryResult>>;

// The worker's lifetime, apart from the state the sink hears. One atomic
// value; each move names the thread that may make it:
//   Starting -> Working        Start (caller), after the sink heard Running, before the resume
//   Working -> Stopping        Stop, a restart or the handle's destruction (caller), which then
//                              waits for the worker and announces Aborted
//   Starting|Working -> EndsAborted
//                              Stop or the handle's last release from inside a sink call: on the
//                              worker, or in Start's Running. Nobody can wait, so the worker
//                              announces Aborted after its end
//   Working|Stopping|EndsAborted -> Ended
//                              the worker, after its last sink call
// Start is refused while Starting (a sink call in Start) and on the worker:
// either would wait for itself, or make two runs of one Start.
enum class RunPhase : long
{
    Starting,
    Working,
    Stopping,
    EndsAborted,
    Ended,
};

// What a run works with, taken from its handle at Start.
struct RunInputs
{
    Microsoft::WRL::ComPtr<IKXSearchSyntaxNode> tree;
    MetaDataReader reader;
    Microsoft::WRL::ComPtr<IKXValueFactory> valueFactory;
    std::shared_ptr<QueryStatus> status;
    bool refinement = false;
};

class SearchRun final : private WalkedEntrySink
{
public:
    // A run in phase Starting, with a copy of folders (a query) or of
    // earlier (a refinement), and a reference for the caller.
    static HRESULT Create(RunInputs inputs, const FolderEntries& folders, const ResultList& earlier,
                          Microsoft::WRL::ComPtr<SearchRun>& run) noexcept;
    ULONG AddRef() noexcept;
    ULONG Release() noexcept;

    // Creates the worker suspended, with its own reference to the run; its
    // thread handle, which the caller resumes and waits for.
    HRESULT CreateWorker(kx::UniqueHandle& thread) noexcept;

    RunPhase Phase() const noexcept { return m_phase.load(); }
    // False when the phase was not from.
    bool MovePhase(RunPhase from, RunPhase to) noexcept { return m_phase.compare_exchange_strong(from, to); }
    // Asks the run to stop where nobody can wait for it (a sink call): it
    // ends by itself, announcing Aborted after its end.
    void EndAbortedWithoutWaiting() noexcept
    {
        if (!MovePhase(RunPhase::Starting, RunPhase::EndsAborted)) MovePhase(RunPhase::Working, RunPhase::EndsAborted);
    }
    // Whether the calling thread is this run's worker, inside its run.
    bool OnWorkerThread() const noexcept;
    // A snapshot of the results, never taken in the middle of an append.
    HRESULT CopyResults(ResultList& copy) const noexcept;

private:
    explicit SearchRun(RunInputs inputs) noexcept;
    ~SearchRun();

    static unsigned __stdcall WorkerThread(void* argument);
    HRESULT Run() noexcept;
    void End(HRESULT runResult) noexcept;

    bool StopRequested() const noexcept override;
    void TestEntry(const WalkedEntry& entry, HRESULT& status) override;
    HRESULT RefineResult(IKXSearchQueryResult* result);
    // Whether the entry of context satisfies the tree; a failed evaluation is no match.
    bool Matches(FileEvaluationContext& context);
    void KeepResult(IKXSearchQueryResult* result);

    std::atomic<ULONG> m_references{0};
    const RunInputs m_inputs;
    FolderEntries m_folders;
    ResultList m_earlierResults;
    std::atomic<RunPhase> m_phase{RunPhase::Starting};
    unsigned m_workerThreadId = 0;
    // The run's one evaluator, on the worker, valid while Run runs.
    CKXSearchASTEvaluator* m_evaluator = nullptr;
    // Guards m_results: the worker appends while a refinement copies.
    mutable kx::CriticalSection m_resultsLock;
    ResultList m_results;
};
