// A query run's walk of one folder entry: the walker lists, the handle tests
// each entry and hands every match to the sink at once.
#include "KXSearchPluginFileSystemHandle.h"
#include "EntryUnderTest.h"
#include "evaluation/KXSearchASTEvaluator.h"
#include "KXSearchPluginFileSystemResult.h"
#include "support/BstrAllocation.h"
#include "support/HResult.h"
#include "TraceMessages.h"

using Microsoft::WRL::ComPtr;

// The walk's view of the handle: whether to stop, and the test of an entry.
class CKXSearchPluginFileSystemHandle::WalkSink final : public WalkedEntrySink
{
public:
    WalkSink(CKXSearchPluginFileSystemHandle& handle, CKXSearchASTEvaluator& evaluator) noexcept
        : m_handle(handle), m_evaluator(evaluator)
    {}
    bool StopRequested() const noexcept override { return m_handle.StopRequested(); }
    void TestEntry(const WalkedEntry& entry, HRESULT& status) override
    {
        m_handle.TestEntry(m_evaluator, entry, status);
    }

private:
    CKXSearchPluginFileSystemHandle& m_handle;
    CKXSearchASTEvaluator& m_evaluator;
};

HRESULT CKXSearchPluginFileSystemHandle::WalkFolder(CKXSearchASTEvaluator& evaluator, const wchar_t* path, long flags)
{
    WalkSink sink(*this, evaluator);
    return FolderWalker(sink, flags).Walk(path);
}

// A match becomes a result, handed to the sink at once; the hand-over's
// answer becomes the walk status.
void CKXSearchPluginFileSystemHandle::TestEntry(CKXSearchASTEvaluator& evaluator, const WalkedEntry& entry,
                                                HRESULT& status)
{
    TraceStatement(kx::messages::Processing, entry.folderPrefix, static_cast<const wchar_t*>(entry.name));
    FileEvaluationContext context;
    context.path = kx::AllocateBstrOrThrow(entry.fullPath, ::SysStringLen(entry.fullPath));
    context.name = entry.name;
    context.listed = entry.listed;
    EntryUnderTest entryUnderTest(m_metaDataReader, m_valueFactory.Get(), context);
    VARIANT_BOOL matched = VARIANT_FALSE;
    const HRESULT evaluated = evaluator.Evaluate(m_syntaxTree.Get(), &entryUnderTest, &matched);
    if (FAILED(evaluated) || matched == VARIANT_FALSE) return;

    TraceStatement(kx::messages::Matched, static_cast<const wchar_t*>(entry.name));
    ComPtr<IKXSearchQueryResult> result;
    status =
        CreateResult(m_metaDataReader.UriAccessFactory(), entry.fullPath, entry.name, context.metaData.Get(), &result);
    if (FAILED(status) || result == nullptr) return;
    if (m_sink != nullptr) status = m_sink->OnResult(result.Get());
    KeepResult(result.Get());
}

void CKXSearchPluginFileSystemHandle::KeepResult(IKXSearchQueryResult* result)
{
    kx::CriticalSectionGuard guard(m_resultsLock);
    m_results.emplace_back(result);
}
