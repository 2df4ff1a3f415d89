// The engine's sink of one query run: prints each result as it arrives (or
// only counts it, for the intermediate steps of a refinement chain and for
// --count), shows a live count on a terminal and tells the waiting thread
// when the run is over or should be stopped.
#pragma once
#include <windows.h>
#include <optional>
#include <string>
#include <vector>
#include "KXSearchQuery.h"
#include "CommandLine.h"
#include "ResultFilter.h"
#include "ResultValues.h"
#include "SearchFolders.h"
#include "TerminalText.h"
#include "support/CriticalSection.h"
#include "host/query/QueryMatch.h"
#include "support/UniqueResource.h"
#include "support/com/ComObject.h"

// --sort: results held until the run ends, then printed in this order.
enum class SortKey
{
    None,
    Name,
    Path,
    Field
};

struct ResultPrinting
{
    OutputFormat format = OutputFormat::Paths;
    bool unixPaths = false;
    bool nulTerminated = false;
    bool countOnly = false;                // counted, not printed
    std::vector<DisplayField> fields;      // long and json
    unsigned long maxResults = 0;          // 0: no limit
    std::vector<ShownFolder> shownFolders; // folders given relative, deepest first
    bool escapeControls = false;           // on a terminal: control characters shown escaped
    const LsColors* colours = nullptr;     // null: no colour
    bool foldersReported = false;          // whether a result may be a folder
    SortKey sortKey = SortKey::None;
    DisplayField sortField; // SortKey::Field
    bool descending = false;
};

// The queries every result must satisfy before it is counted: those whose plug-in tree was wider than the
// query (host/query/QueryWidening.h).
struct ResultChecks
{
    std::vector<const QueryMatcher*> queries;
    bool unixPaths = false; // the path property is the path as printed
};

// Why the sink wants the run stopped before its end.
enum class StopReason
{
    None,
    EnoughResults,
    OutputGone,
    OutputFailed
};

class CKXSearchCliQuerySink : public CComObjectRootEx<CComMultiThreadModel>, public IKXSearchQuerySink
{
public:
    BEGIN_COM_MAP(CKXSearchCliQuerySink)
        COM_INTERFACE_ENTRY(IKXSearchQuerySink)
    END_COM_MAP()

    virtual ~CKXSearchCliQuerySink() = default;

    // printing null: results are counted, not printed. showEntries: the live
    // count also shows the entries the walk has tested.
    // filter: the results it drops are neither counted nor printed (null: none);
    // checks: the queries each result is checked against (none when empty).
    HRESULT Initialize(const ResultPrinting* printing, const ResultFilter* filter, ResultChecks checks,
                       bool showProgress, bool showEntries) noexcept;

    // Signalled once the run has ended (Completed or Aborted).
    HANDLE RunEndedEvent() const noexcept { return m_runEnded.Get(); }
    // Signalled when the sink wants the run stopped; StopWanted() says why.
    HANDLE StopWantedEvent() const noexcept { return m_stopWanted.Get(); }
    StopReason StopWanted() const noexcept { return m_stopReason; }
    long ResultCount() const noexcept { return m_resultCount; }
    // The live count (StatusLine.h), refreshed by the waiting thread.
    void ShowProgress() noexcept;
    void ClearProgress() noexcept;
    // --sort: the results held so far, printed in order (once the run has ended).
    void PrintHeld();

    STDMETHOD(OnResult)(IKXSearchQueryResult* result) noexcept override;
    STDMETHOD(OnError)(HRESULT error, BSTR description) noexcept override;
    STDMETHOD(OnMessage)(BSTR message) noexcept override;
    STDMETHOD(OnStateChanged)(long state) noexcept override;
    STDMETHOD(OnProgressChanged)(double progress) noexcept override;

private:
    HRESULT PrintResult(IKXSearchQueryResult* result) noexcept;
    bool Keeps(IKXSearchQueryResult* result) noexcept;
    // A result line and where it sorts.
    struct HeldResult
    {
        std::string line;
        std::optional<double> order; // a number, milliseconds or ticks
        std::string text;            // else its text; neither: no value, last
        bool hasValue = false;
    };
    HRESULT CheckResult(IKXSearchQueryResult* result, bool* matches) noexcept;
    void WantStop(StopReason reason) noexcept;
    long EntriesSeen() const noexcept;

    const ResultPrinting* m_printing = nullptr;
    const ResultFilter* m_filter = nullptr;
    std::vector<HeldResult> m_held; // --sort; written under m_heldLock
    kx::CriticalSection m_heldLock;
    ResultChecks m_checks;
    bool m_showProgress = false;
    bool m_showEntries = false;
    long m_traceQueriesAtStart = 0;
    kx::UniqueHandle m_runEnded;
    kx::UniqueHandle m_stopWanted;
    volatile StopReason m_stopReason = StopReason::None;
    volatile LONG m_resultCount = 0;
};
