// The engine's sink of one query run: prints each result as it arrives (or
// only counts it, for the intermediate steps of a refinement chain), shows a
// live count on a terminal and tells the waiting thread when the run is over.
#pragma once
#include <windows.h>
#include "KXSearchQuery.h"
#include "CommandLine.h"
#include "support/UniqueResource.h"
#include "support/com/ComObject.h"

struct ResultPrinting
{
    OutputFormat format = OutputFormat::Paths;
    bool unixPaths = false;
};

class CKXSearchCliQuerySink : public CComObjectRootEx<CComMultiThreadModel>, public IKXSearchQuerySink
{
public:
    BEGIN_COM_MAP(CKXSearchCliQuerySink)
        COM_INTERFACE_ENTRY(IKXSearchQuerySink)
    END_COM_MAP()

    virtual ~CKXSearchCliQuerySink() = default;

    // printing null: results are counted, not printed.
    HRESULT Initialize(const ResultPrinting* printing, bool showProgress) noexcept;

    // Signalled once the run has ended (Completed or Aborted).
    HANDLE RunEndedEvent() const noexcept { return m_runEnded.Get(); }
    // Signalled when standard output has no reader any more (kxsearch ... | head).
    HANDLE OutputClosedEvent() const noexcept { return m_outputClosed.Get(); }
    long ResultCount() const noexcept { return m_resultCount; }
    // The live count on a terminal: shown at most every 100 ms unless forced.
    void ShowProgress(bool force) noexcept;
    void ClearProgress() noexcept;

    STDMETHOD(OnResult)(IKXSearchQueryResult* result) noexcept override;
    STDMETHOD(OnError)(HRESULT error, BSTR description) noexcept override;
    STDMETHOD(OnMessage)(BSTR message) noexcept override;
    STDMETHOD(OnStateChanged)(long state) noexcept override;
    STDMETHOD(OnProgressChanged)(double progress) noexcept override;

private:
    HRESULT PrintResult(IKXSearchQueryResult* result) noexcept;

    const ResultPrinting* m_printing = nullptr;
    bool m_showProgress = false;
    kx::UniqueHandle m_runEnded;
    kx::UniqueHandle m_outputClosed;
    volatile LONG m_resultCount = 0;
    DWORD m_lastProgressTick = 0;
    bool m_progressShown = false;
};
