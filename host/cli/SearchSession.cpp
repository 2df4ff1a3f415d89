#include "SearchSession.h"
#include <memory>
#include <string>
#include <vector>
#include <wrl/client.h>
#include <psapi.h>
#include "CliQuerySink.h"
#include "ContentCuts.h"
#include "CountingUriAccessFactory.h"
#include "FileErrorText.h"
#include "FileSystemPlugin.h"
#include "OutputStream.h"
#include "QueryRun.h"
#include "QueryText.h"
#include "ResultFormat.h"
#include "ResultValues.h"
#include "StatusLine.h"
#include "TraceDisplay.h"
#include "TraceLevelSetup.h"
#include "UnixPaths.h"
#include "UnreadableEntries.h"
#include "support/LongPathForm.h"
#include "KXSearchPluginFileSystemSettings.h"
#include "dataservices/FileContentText.h"
#include "host/syntax/QueryTree.h"
#include "host/syntax/UnicodeForms.h"
#include "support/UniqueResource.h"

using Microsoft::WRL::ComPtr;

namespace {

// Without -f: the Linux path the launcher names (the clone's names the bundled
// sample library), else the current folder. The program itself names no
// folder of the machine it was built on: it ships in the release archive.
std::wstring DefaultFolder()
{
    const wchar_t* named = ::_wgetenv(L"KXSEARCH_DEFAULT_FOLDER");
    if (named == nullptr || *named == L'\0') return CurrentFolder();
    const std::wstring folder = named;
    const std::wstring windowsPath = UnixPathsAvailable() ? WindowsPathFromUnix(ToUtf8(folder)) : L"";
    return windowsPath.empty() ? FromUnixPath(folder) : windowsPath;
}

// Whether the folder's listing can be read; the error when it cannot.
bool CanList(const std::wstring& folder, DWORD* error)
{
    const std::wstring pattern = folder + (!folder.empty() && folder.back() == L'\\' ? L"*" : L"\\*");
    WIN32_FIND_DATAW entry;
    const kx::UniqueFindHandle listing(
        ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0));
    if (listing) return true;
    *error = ::GetLastError();
    return *error == ERROR_FILE_NOT_FOUND || *error == ERROR_NO_MORE_FILES;
}

class SearchSession
{
public:
    explicit SearchSession(const CommandLineOptions& options) : m_options(options)
    {
        m_printing.format = options.format;
        m_printing.unixPaths = options.unixPaths;
        m_printing.nulTerminated = options.nulTerminated;
        m_printing.countOnly = options.countOnly;
        m_printing.maxResults = options.maxResults.value_or(0);
    }

    ExitStatus Run();

private:
    bool Fail(const std::wstring& message, HRESULT hr = S_OK);
    ExitStatus Error(const std::wstring& message, HRESULT hr = S_OK)
    {
        Fail(message, hr);
        return ExitError;
    }
    // A path the user typed as the Windows path the plug-in is given.
    bool ArgumentPath(const std::wstring& typed, std::wstring* path);
    // A Windows path as the user names it.
    std::wstring ShownPath(const std::wstring& path) const;
    bool ChooseFields();
    bool ParseQueries();
    bool AddFolders(IKXSearchQuerySource* source);
    // Runs one step of the chain; the last step prints its results.
    bool RunStep(IKXSearchQueryHandle* handle, CKXSearchCliQuerySink* sink, size_t step);
    bool MakeSink(size_t step, CKXSearchCliQuerySink** sink);
    // The exit status of a step that ended before its end, or of the output.
    ExitStatus StatusOfOutcome();
    void ReportStats(size_t step, long results, long opensBefore);

    const CommandLineOptions& m_options;
    ResultPrinting m_printing;
    std::vector<SearchQuery> m_queries; // the query, then each refinement
    // Per query: its check, for those whose plug-in tree is wider than the query.
    std::vector<std::unique_ptr<QueryMatcher>> m_matchers;
    RunOutcome m_outcome = RunOutcome::Completed;
    long m_lastResultCount = 0;
};

bool SearchSession::Fail(const std::wstring& message, HRESULT hr)
{
    std::wstring line = L"kxsearch: " + message;
    if (FAILED(hr)) {
        wchar_t code[16] = {};
        ::swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(hr));
        line += L" (" + std::wstring(code) + L")";
    }
    StandardError().Write(line + L"\n");
    return false;
}

bool SearchSession::ArgumentPath(const std::wstring& typed, std::wstring* path)
{
    // A Windows path (C:\..., \\server\...) stays one: tools that know the
    // prefix pass those, and no Linux path a person types looks like one.
    const bool windowsPath =
        (typed.size() >= 3 && typed[1] == L':' && typed[2] == L'\\') || typed.compare(0, 2, L"\\\\") == 0;
    if (!m_options.unixPaths || !UnixPathsAvailable() || windowsPath) {
        *path = typed;
        return true;
    }
    *path = WindowsPathFromUnix(ToUtf8(typed));
    return !path->empty() || Fail(L"the path '" + typed + L"' has no Windows name under Wine");
}

std::wstring SearchSession::ShownPath(const std::wstring& path) const
{
    return m_options.unixPaths ? LinuxPathForDisplay(path) : path;
}

bool SearchSession::ChooseFields()
{
    if (m_options.fields.empty()) {
        m_printing.fields = DefaultDisplayFields();
        return true;
    }
    for (const std::wstring& name : m_options.fields) {
        DisplayField field;
        if (!FindDisplayField(name, &field)) {
            return Fail(L"--fields: unknown property '" + name + L"' (an alias such as title, or a dotted key)");
        }
        m_printing.fields.push_back(field);
    }
    return true;
}

bool SearchSession::ParseQueries()
{
    std::wstring query = m_options.query;
    std::wstring error;
    if (m_options.queryFile) {
        std::wstring path = *m_options.queryFile;
        if (path != L"-" && !ArgumentPath(*m_options.queryFile, &path)) return false;
        if (!ReadQueryText(path, *m_options.queryFile, &query, &error)) return Fail(error);
    }
    if (query.empty()) return Fail(L"no query given (see --help)");
    std::vector<std::wstring> texts{query};
    texts.insert(texts.end(), m_options.refinements.begin(), m_options.refinements.end());
    m_queries.resize(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        error.clear();
        std::vector<std::wstring> warnings;
        const HRESULT hr = PrepareSearchQuery(texts[i].c_str(), &m_queries[i], &error, &warnings);
        const std::wstring which = i == 0 ? L"query" : L"refinement " + std::to_wstring(i);
        for (const std::wstring& warning : warnings) {
            StandardError().Write(L"kxsearch: warning: " + which + L": " + warning + L"\n");
        }
        if (FAILED(hr)) {
            return Fail(error.empty() ? L"cannot parse the " + which : L"malformed " + which + L": " + error,
                        error.empty() ? hr : S_OK);
        }
    }
    // The queries are in place now: each check keeps a reference to its query.
    for (const SearchQuery& prepared : m_queries) {
        m_matchers.push_back(prepared.exact ? nullptr
                                            : std::make_unique<QueryMatcher>(prepared.query, WindowsTextForms()));
    }
    return true;
}

bool SearchSession::AddFolders(IKXSearchQuerySource* source)
{
    ComPtr<IKXSearchPluginFileSystemSettings> settings;
    HRESULT hr = source->QueryInterface(IID_PPV_ARGS(&settings));
    if (FAILED(hr)) return Fail(L"the plug-in keeps no folder list", hr);
    std::vector<std::wstring> folders;
    for (const std::wstring& typed : m_options.folders) {
        std::wstring folder;
        if (!ArgumentPath(typed, &folder)) return false;
        folders.push_back(folder);
    }
    if (folders.empty()) folders.push_back(DefaultFolder());
    size_t searchable = 0;
    for (const std::wstring& folder : folders) {
        // The walk skips a missing folder silently; a person wants to know.
        const DWORD attributes = ::GetFileAttributesW(kx::LongPathForm(folder).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = ::GetLastError();
            // Wine answers a named pipe, socket or device with "invalid parameter".
            const std::wstring kind = error == ERROR_INVALID_PARAMETER ? SpecialFileKind(folder) : L"";
            StandardError().Write(L"kxsearch: cannot search " + ShownPath(folder) + L": " +
                                  (kind.empty() ? DescribePathError(error, folder) : kind + L", not a folder") + L"\n");
            continue;
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return Fail(ShownPath(folder) + L" is a file, not a folder (search its folder, e.g. with -R and a "
                                            L"name condition)");
        }
        // A folder that cannot be listed would give no results and no word.
        DWORD listingError = ERROR_SUCCESS;
        if (!CanList(folder, &listingError)) {
            ReportUnreadable(folder, listingError);
            continue;
        }
        ++searchable;
        kx::UniqueBstr path(::SysAllocStringLen(folder.data(), static_cast<UINT>(folder.size())));
        if (!path) return Fail(L"out of memory", E_OUTOFMEMORY);
        hr = settings->AddFolder(path.Get(), m_options.WalkFlags());
        if (FAILED(hr)) return Fail(L"cannot add the folder " + ShownPath(folder), hr);
    }
    return searchable > 0 || Fail(L"nothing could be searched: no folder given can be searched");
}

bool SearchSession::MakeSink(size_t step, CKXSearchCliQuerySink** sink)
{
    const bool lastStep = step + 1 == m_queries.size();
    // A refinement narrows the plug-in's earlier results, which are those of the earlier, wider trees.
    ResultChecks checks;
    checks.unixPaths = m_options.unixPaths;
    for (size_t earlier = 0; earlier <= step; ++earlier) {
        if (m_matchers[earlier] != nullptr) checks.queries.push_back(m_matchers[earlier].get());
    }
    const bool showProgress = StatusLine::Possible(m_options.traceLevel.has_value());
    // Only the walk of the first step tests entries; a refinement re-tests results.
    Microsoft::WRL::ComPtr<CKXSearchCliQuerySink> object;
    const HRESULT hr = MakeObject(object, lastStep ? &m_printing : nullptr, std::move(checks), showProgress, step == 0);
    if (FAILED(hr)) return Fail(L"cannot create the result sink", hr);
    *sink = object.Detach();
    return true;
}

bool SearchSession::RunStep(IKXSearchQueryHandle* handle, CKXSearchCliQuerySink* sink, size_t step)
{
    const long opensBefore = CKXSearchCliCountingUriAccessFactory::StreamOpenCount();
    const HRESULT hr = RunToEnd(handle, sink, &m_outcome);
    sink->ClearProgress();
    StandardOutput().Flush();
    if (FAILED(hr)) return Fail(L"the search could not run", hr);
    m_lastResultCount = sink->ResultCount();
    if (m_options.stats) ReportStats(step, m_lastResultCount, opensBefore);
    if (m_outcome == RunOutcome::Aborted) {
        return Fail(L"the search was aborted: the plug-in could not finish it (see --trace warning)");
    }
    if (StandardOutput().State() == OutputStream::Status::Failed) m_outcome = RunOutcome::OutputFailed;
    if (StandardOutput().State() == OutputStream::Status::ReaderGone) m_outcome = RunOutcome::OutputGone;
    return m_outcome == RunOutcome::Completed;
}

ExitStatus SearchSession::StatusOfOutcome()
{
    switch (m_outcome) {
    case RunOutcome::Interrupted: return ExitInterrupted;
    case RunOutcome::OutputGone: return ExitFound; // a reader that had enough
    case RunOutcome::EnoughResults: return m_lastResultCount > 0 ? ExitFound : ExitNothingFound;
    case RunOutcome::OutputFailed: {
        const std::wstring reason = DescribeWin32Error(StandardOutput().FailureCode());
        return Error(L"cannot write the results: " + reason);
    }
    case RunOutcome::Completed:
    case RunOutcome::Aborted: break;
    }
    return ExitError;
}

void SearchSession::ReportStats(size_t step, long results, long opensBefore)
{
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof memory);
    const long opens = CKXSearchCliCountingUriAccessFactory::StreamOpenCount() - opensBefore;
    StandardError().Write(L"stats: step=" + std::to_wstring(step) + L" results=" + std::to_wstring(results) +
                          L" opens=" + std::to_wstring(opens) + L" peak_working_set_kib=" +
                          std::to_wstring(memory.PeakWorkingSetSize / 1024) + L"\n");
}

ExitStatus SearchSession::Run()
{
    if (!ChooseFields() || !ParseQueries()) return ExitError;
    if (m_options.unixPaths) ShowLinuxPathsInTraces();
    if (m_options.traceLevel) {
        const HRESULT hr = ApplyTraceLevel(*m_options.traceLevel);
        if (FAILED(hr)) return Error(L"cannot set the trace level", hr);
    }
    ComPtr<IKXSearchQuerySource> source;
    std::wstring error;
    HRESULT hr = CreateFileSystemSource(&source, &error);
    if (FAILED(hr)) return Error(error, hr);
    WatchUnreadableEntries(m_options.unixPaths);
    WatchContentCuts(m_options.contentCap.value_or(kDefaultContentTextCap));
    if (!AddFolders(source.Get())) return ExitError;

    ComPtr<IKXSearchQueryHandle> handle;
    for (size_t step = 0; step < m_queries.size(); ++step) {
        ComPtr<CKXSearchCliQuerySink> sink;
        if (!MakeSink(step, &sink)) return ExitError;
        ComPtr<IKXSearchQueryHandle> next;
        if (step == 0) {
            hr = source->ExecuteQuery(m_queries[0].holder.Get(), sink.Get(), &next);
        } else {
            ComPtr<IKXSearchQueryRefinement> refinement;
            hr = handle.As(&refinement);
            if (SUCCEEDED(hr)) hr = refinement->RefineQuery(m_queries[step].holder.Get(), sink.Get(), &next);
        }
        if (FAILED(hr))
            return Error(step == 0 ? L"the plug-in refused the query" : L"the plug-in refused the refinement", hr);
        const bool completed = RunStep(next.Get(), sink.Get(), step);
        if (!completed && m_outcome != RunOutcome::EnoughResults) return StatusOfOutcome();
        handle = next;
    }
    if (m_options.countOnly) {
        StandardOutput().Write(std::to_wstring(m_lastResultCount) + (m_options.nulTerminated ? L'\0' : L'\n'));
        StandardOutput().Flush();
        if (StandardOutput().State() == OutputStream::Status::Failed) {
            m_outcome = RunOutcome::OutputFailed;
            return StatusOfOutcome();
        }
    }
    // What could not be read was named as it happened; like rg, the status says so.
    if (AnythingUnreadable()) return ExitError;
    return m_lastResultCount > 0 ? ExitFound : ExitNothingFound;
}

} // namespace

ExitStatus RunSearch(const CommandLineOptions& options)
{
    SearchSession session(options);
    const ExitStatus status = session.Run();
    // Whatever ended the search, what it searched only in part is said.
    ReportContentCuts();
    return status;
}
