#include "SearchSession.h"
#include <cstdlib>
#include <cstring>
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
#include "ResultFilter.h"
#include "ResultFormat.h"
#include "ResultValues.h"
#include "SearchFolders.h"
#include "StatusLine.h"
#include "TerminalText.h"
#include "TraceDisplay.h"
#include "TraceLevelSetup.h"
#include "UnixPaths.h"
#include "UnreadableEntries.h"
#include "support/LongPathForm.h"
#include "KXSearchPluginFileSystemSettings.h"
#include "host/query/QueryArguments.h"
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

// --color, NO_COLOR and whether standard output is a terminal.
bool UsesColour(const CommandLineOptions& options)
{
    if (options.color != ColorMode::Auto) return options.color == ColorMode::Always;
    const char* noColor = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    if ((noColor != nullptr && *noColor != '\0') || (term != nullptr && std::strcmp(term, "dumb") == 0)) return false;
    return StandardOutput().IsTerminal();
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
        m_printing.foldersReported = (options.WalkFlags() & FolderFlagIncludeFolders) != 0;
        // A person reads a terminal; a program reads -0, JSON and pipes, which keep the exact bytes.
        m_printing.escapeControls =
            StandardOutput().IsTerminal() && !options.nulTerminated && options.format != OutputFormat::Json;
        if (UsesColour(options) && options.format == OutputFormat::Paths && !options.nulTerminated) {
            const char* lsColors = std::getenv("LS_COLORS");
            m_colours = std::make_unique<LsColors>(lsColors != nullptr ? lsColors : "");
            m_printing.colours = m_colours.get();
            m_printing.escapeControls = true;
        }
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
    // The same for a folder; quiet: no message when it has no Windows path.
    bool FolderPath(const std::wstring& typed, std::wstring* path, bool quiet = false);
    // Whether a word after the options names an existing folder.
    bool NamesFolder(const std::wstring& word);
    // The query words and the folder words that end them.
    bool TakeFolderWords();
    // A Windows path as the user names it.
    std::wstring ShownPath(const std::wstring& path) const;
    bool ChooseFields();
    bool ChooseSortKey();
    // --header: the names of the columns of --format long.
    void PrintHeader();
    // The query with what -e, --size and --changed-within add to it.
    std::wstring QueryWithConditions(const std::wstring& query) const;
    bool ParseQueries();
    bool AddFolders(IKXSearchQuerySource* source);
    // Results under folder show under the text written for it, when that is relative.
    void ShowRelative(const std::wstring& folder, const std::wstring& written);
    // Runs one step of the chain; the last step prints its results.
    bool RunStep(IKXSearchQueryHandle* handle, CKXSearchCliQuerySink* sink, size_t step);
    bool MakeSink(size_t step, CKXSearchCliQuerySink** sink);
    // The exit status of a step that ended before its end, or of the output.
    ExitStatus StatusOfOutcome();
    void ReportStats(size_t step, long results, long opensBefore);

    const CommandLineOptions& m_options;
    ResultPrinting m_printing;
    std::wstring m_query;                    // the query's words, without the folder words
    std::vector<std::wstring> m_folderWords; // folders written after the query
    std::vector<SearchQuery> m_queries;      // the query, then each refinement
    // Per query: its check, for those whose plug-in tree is wider than the query.
    std::vector<std::unique_ptr<QueryMatcher>> m_matchers;
    std::unique_ptr<ResultFilter> m_filter; // made once the folders are known
    std::unique_ptr<LsColors> m_colours;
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

bool SearchSession::FolderPath(const std::wstring& typed, std::wstring* path, bool quiet)
{
    const bool windowsPath = (typed.size() >= 3 && typed[1] == L':' && (typed[2] == L'\\' || typed[2] == L'/')) ||
                             typed.compare(0, 2, L"\\\\") == 0 || typed.compare(0, 2, L"//") == 0;
    std::wstring error;
    if (!m_options.unixPaths || !UnixPathsAvailable() || windowsPath) {
        return FullWindowsFolderPath(typed, path, &error) || (!quiet && Fail(error));
    }
    *path = WindowsPathFromUnix(ToUtf8(typed));
    if (path->empty()) return !quiet && Fail(L"the path '" + typed + L"' has no Windows name under Wine");
    // Without . and .. in it, so that folders compare by their names' paths.
    return path->compare(0, 4, L"\\\\?\\") == 0 || FullWindowsFolderPath(*path, path, &error) ||
           (!quiet && Fail(error));
}

bool SearchSession::NamesFolder(const std::wstring& word)
{
    if (!IsWrittenAsFolder(word)) return false;
    std::wstring path;
    if (!FolderPath(m_options.unixPaths ? ExpandHome(word) : word, &path, true)) return false;
    const DWORD attributes = ::GetFileAttributesW(kx::LongPathForm(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ParsesAlone(const std::vector<std::wstring>& words, size_t count)
{
    const std::vector<std::wstring> query(words.begin(), words.begin() + static_cast<ptrdiff_t>(count));
    SearchQuery prepared;
    std::wstring error;
    return SUCCEEDED(PrepareSearchQuery(JoinQueryArguments(query).c_str(), &prepared, &error));
}

bool SearchSession::TakeFolderWords()
{
    const std::vector<std::wstring>& words = m_options.queryWords;
    size_t queryEnd = words.size();
    while (queryEnd > 0 && NamesFolder(words[queryEnd - 1])) --queryEnd;
    // A folder's path that a comparison needs as its literal (path contains ./Music) stays in the query.
    if (queryEnd > 0 && queryEnd < words.size() && !m_options.queryFile && !ParsesAlone(words, queryEnd) &&
        ParsesAlone(words, words.size())) {
        queryEnd = words.size();
    }
    // A folder's path among the query's words would be looked for as a text, unless a comparison needs it.
    for (size_t i = 0; i < queryEnd; ++i) {
        if (!NamesFolder(words[i])) continue;
        std::vector<std::wstring> others(words.begin(), words.begin() + static_cast<ptrdiff_t>(queryEnd));
        others.erase(others.begin() + static_cast<ptrdiff_t>(i));
        if (!others.empty() && !ParsesAlone(others, others.size())) continue;
        return Fail(L"'" + words[i] + L"' is a folder: give it after the query or with -f (kxsearch -f " + words[i] +
                    L" QUERY)");
    }
    if (m_options.queryFile && queryEnd > 0)
        return Fail(L"give the query either as QUERY or with --query-file, not both");
    const std::vector<std::wstring> queryWords(words.begin(), words.begin() + static_cast<ptrdiff_t>(queryEnd));
    m_query = queryWords.empty() ? std::wstring() : JoinQueryArguments(queryWords);
    for (size_t i = queryEnd; i < words.size(); ++i) {
        m_folderWords.push_back(m_options.unixPaths ? ExpandHome(words[i]) : words[i]);
    }
    return true;
}

std::wstring SearchSession::ShownPath(const std::wstring& path) const
{
    return m_options.unixPaths ? LinuxPathForDisplay(path) : path;
}

bool SearchSession::ChooseSortKey()
{
    if (!m_options.sort) return true;
    const std::wstring& key = m_options.sort->key;
    m_printing.descending = m_options.sort->descending;
    if (::_wcsicmp(key.c_str(), L"path") == 0) m_printing.sortKey = SortKey::Path;
    else if (::_wcsicmp(key.c_str(), L"name") == 0 || ::_wcsicmp(key.c_str(), L"filename") == 0)
        m_printing.sortKey = SortKey::Name;
    else if (FindDisplayField(key, &m_printing.sortField)) m_printing.sortKey = SortKey::Field;
    else
        return Fail(L"--sort: unknown key '" + key + L"' (name, path, or a property such as size, modified, duration)");
    return true;
}

void SearchSession::PrintHeader()
{
    if (!m_options.header) return;
    std::string line = "name\tpath";
    for (const DisplayField& field : m_printing.fields) line += "\t" + ToUtf8(field.name);
    StandardOutput().WriteBytes(line + (m_options.nulTerminated ? '\0' : '\n'));
}

bool SearchSession::ChooseFields()
{
    if (!ChooseSortKey()) return false;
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
    std::wstring query = m_query;
    std::wstring error;
    if (m_options.queryFile) {
        std::wstring path = *m_options.queryFile;
        if (path != L"-" && !ArgumentPath(*m_options.queryFile, &path)) return false;
        if (!ReadQueryText(path, *m_options.queryFile, &query, &error)) return Fail(error);
    }
    const bool selectingOptions = !m_options.conditions.empty() || !m_options.extensions.empty() ||
                                  !m_options.globs.empty() || !m_options.excludes.empty() ||
                                  m_options.type != EntryType::Any;
    if (query.empty() && !selectingOptions) return Fail(L"no query given (see --help)");
    std::vector<std::wstring> texts{query};
    texts.insert(texts.end(), m_options.refinements.begin(), m_options.refinements.end());
    m_queries.resize(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        error.clear();
        std::vector<std::wstring> warnings;
        // The query as typed is checked alone, so that a message's positions are the typed ones.
        const bool conditionsOnly = i == 0 && texts[0].empty();
        HRESULT hr = conditionsOnly ? S_OK : PrepareSearchQuery(texts[i].c_str(), &m_queries[i], &error, &warnings);
        if (SUCCEEDED(hr) && i == 0 && selectingOptions) {
            std::vector<std::wstring> ignored;
            hr = PrepareSearchQuery(QueryWithConditions(texts[0]).c_str(), &m_queries[0], &error, &ignored);
        }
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

std::wstring SearchSession::QueryWithConditions(const std::wstring& query) const
{
    std::vector<std::wstring> parts;
    if (!query.empty()) parts.push_back(L"(" + query + L")");
    parts.insert(parts.end(), m_options.conditions.begin(), m_options.conditions.end());
    // The plug-in answers a name from the path alone: the files of other extensions cost no tag read.
    std::wstring extensions;
    for (const std::wstring& extension : m_options.extensions) {
        std::wstring quoted;
        for (const wchar_t c : extension)
            quoted += (c == L'"' || c == L'\\') ? std::wstring{L'\\', c} : std::wstring{c};
        extensions += (extensions.empty() ? L"" : L" or ") + std::wstring(L"name contains \".") + quoted + L"\"";
    }
    if (!extensions.empty()) parts.push_back(L"(" + extensions + L")");
    // Only options that select in kxsearch (-g, -E, -t): every name.
    if (parts.empty()) parts.push_back(L"name = \"*\"");
    std::wstring text;
    for (const std::wstring& part : parts) text += (text.empty() ? L"" : L" and ") + part;
    return text;
}

bool SearchSession::AddFolders(IKXSearchQuerySource* source)
{
    ComPtr<IKXSearchPluginFileSystemSettings> settings;
    HRESULT hr = source->QueryInterface(IID_PPV_ARGS(&settings));
    if (FAILED(hr)) return Fail(L"the plug-in keeps no folder list", hr);
    std::vector<std::wstring> typedFolders = m_options.folders;
    typedFolders.insert(typedFolders.end(), m_folderWords.begin(), m_folderWords.end());
    std::vector<std::wstring> folders;
    for (const std::wstring& typed : typedFolders) {
        std::wstring folder;
        if (!FolderPath(typed, &folder)) return false;
        folders.push_back(folder);
    }
    const bool defaultFolder = folders.empty();
    if (defaultFolder) folders.push_back(DefaultFolder());
    std::vector<std::wstring> searchable;
    std::vector<std::wstring> written;
    for (size_t i = 0; i < folders.size(); ++i) {
        const std::wstring& folder = folders[i];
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
            ReportUnreadable(folder, DescribeWin32Error(listingError));
            continue;
        }
        searchable.push_back(folder);
        written.push_back(defaultFolder ? std::wstring() : typedFolders[i]);
    }
    if (searchable.empty()) return Fail(L"nothing could be searched: no folder given can be searched");
    // A folder given twice, or inside another one's walk, would show each of its files twice.
    std::vector<std::wstring> walked;
    for (const size_t i : FoldersWalkedOnce(searchable, m_options.WalkFlags())) {
        const std::wstring& folder = searchable[i];
        kx::UniqueBstr path(::SysAllocStringLen(folder.data(), static_cast<UINT>(folder.size())));
        if (!path) return Fail(L"out of memory", E_OUTOFMEMORY);
        hr = settings->AddFolder(path.Get(), m_options.WalkFlags());
        if (FAILED(hr)) return Fail(L"cannot add the folder " + ShownPath(folder), hr);
        ShowRelative(folder, written[i]);
        walked.push_back(folder);
    }
    m_filter = std::make_unique<ResultFilter>(m_options, walked);
    return true;
}

void SearchSession::ShowRelative(const std::wstring& folder, const std::wstring& written)
{
    // Relative as it was given, as fd shows it; absolute when it was given absolute.
    const bool relative = !written.empty() && written[0] != L'/' && written[0] != L'~' && written[0] != L'\\' &&
                          !(written.size() >= 2 && written[1] == L':');
    if (!m_options.unixPaths || m_options.absolutePaths || !relative) return;
    std::string text = ToUtf8(written);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    ShownFolder shown{UnixPathFromWindows(folder), text};
    if (shown.linuxPath.empty()) return;
    while (shown.linuxPath.size() > 1 && shown.linuxPath.back() == '/') shown.linuxPath.pop_back();
    // The deepest folder first, so that a result shows under the folder that holds it most nearly.
    auto at = m_printing.shownFolders.begin();
    while (at != m_printing.shownFolders.end() && at->linuxPath.size() >= shown.linuxPath.size()) ++at;
    m_printing.shownFolders.insert(at, shown);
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
    const HRESULT hr = MakeObject(object, lastStep ? &m_printing : nullptr, m_filter.get(), std::move(checks),
                                  showProgress, step == 0);
    if (FAILED(hr)) return Fail(L"cannot create the result sink", hr);
    *sink = object.Detach();
    return true;
}

bool SearchSession::RunStep(IKXSearchQueryHandle* handle, CKXSearchCliQuerySink* sink, size_t step)
{
    const long opensBefore = CKXSearchCliCountingUriAccessFactory::StreamOpenCount();
    const HRESULT hr = RunToEnd(handle, sink, &m_outcome);
    sink->ClearProgress();
    sink->PrintHeld();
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
    if (!TakeFolderWords() || !ChooseFields() || !ParseQueries()) return ExitError;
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

    PrintHeader();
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
