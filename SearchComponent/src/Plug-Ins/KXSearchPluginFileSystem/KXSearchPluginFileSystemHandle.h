// One query as the engine sees it: the contract's COM face, its state and
// its sink. Each Start makes a run (SearchRun.h), which its worker holds to
// the end: the walk, the evaluation of each entry and the results are the
// run's, so the handle never waits for its own worker nor deletes itself.
#pragma once
#include <windows.h>
#include <atomic>
#include <memory>
#include <wrl/client.h>
#include "KXDataServices.h"
#include "KXSearchQuery.h"
#include "KXSearchSyntax.h"
#include "KXValues.h"
#include "FolderList.h"
#include "QueryStatus.h"
#include "SearchRun.h"
#include "support/CriticalSection.h"
#include "support/MetaDataReader.h"
#include "support/UniqueResource.h"
#include "support/com/ComObject.h"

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
    // A snapshot of the latest run's results, never taken in the middle of an append.
    HRESULT CopyResults(ResultList& copy) const noexcept;
    HRESULT SetEarlierResults(const ResultList& results) noexcept;
    void SetRefinement(bool refinement) noexcept { m_refinement = refinement ? 1 : 0; }

private:
    // Stop without holding a reference of its own, as destruction needs it.
    HRESULT StopRun() noexcept;
    // Whether the calling thread is inside a sink call of the latest run
    // where the worker cannot be waited for: on the worker, or in Start's Running.
    bool InsideRunSinkCall() const noexcept;
    // Asks a working worker to stop and waits for its end. False when the
    // worker announces Aborted itself (a stop asked from inside a sink call).
    bool EndWorker() noexcept;
    // Waits for the worker's thread and closes it.
    void WaitForWorkerEnd() noexcept;
    // Under the run lock: a refinement may copy the results meanwhile.
    void ReplaceRun(const Microsoft::WRL::ComPtr<SearchRun>& run) noexcept;

    Microsoft::WRL::ComPtr<IKXSearchSyntaxNode> m_syntaxTree;
    std::shared_ptr<QueryStatus> m_status;
    kx::UniqueHandle m_workerThread;
    FolderEntries m_folders;
    Microsoft::WRL::ComPtr<IKXValueFactory> m_valueFactory;
    // The three data-services components; its URI access factory is also each result's.
    MetaDataReader m_metaDataReader;
    ResultList m_earlierResults;
    long m_refinement = 0;
    std::atomic<long> m_tag{0};
    // The latest run: its phase, its worker's id and its results. Replaced
    // only by the thread that calls Start and destruction, under the lock.
    Microsoft::WRL::ComPtr<SearchRun> m_run;
    mutable kx::CriticalSection m_runLock;
};

// A new query handle (not started) with a reference for the caller.
HRESULT CreateQueryHandle(IKXSearchSyntaxNode* root, IKXSearchQuerySink* sink, const FolderList& folders,
                          CKXSearchPluginFileSystemHandle** handle) noexcept;
// A new handle that re-tests the parent's present results; sink may be null.
HRESULT CreateRefinementHandle(CKXSearchPluginFileSystemHandle* parent, IKXSearchSyntaxNode* root,
                               IKXSearchQuerySink* sink, CKXSearchPluginFileSystemHandle** handle) noexcept;
