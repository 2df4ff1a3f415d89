#include "CliQuerySink.h"
#include <algorithm>
#include <cctype>
#include <string>
#include "OutputStream.h"
#include "ResultCandidate.h"
#include "ResultFormat.h"
#include "StatusLine.h"
#include "TraceDisplay.h"
#include "UnixPaths.h"
#include "support/ComException.h"
#include "support/HResult.h"
#include "support/LongPathForm.h"

namespace {

std::wstring ToWString(const kx::UniqueBstr& text)
{
    return text ? std::wstring(text.Get(), ::SysStringLen(text.Get())) : std::wstring();
}

// The path as the user's side names it: a Linux path in the file system's
// own bytes, or the Windows path as UTF-8.
std::string ShownPathBytes(const std::wstring& windowsPath, const std::wstring& name, bool unixPaths)
{
    if (!unixPaths) return ToUtf8(windowsPath);
    const bool endsInName = !name.empty() && windowsPath.size() > name.size() &&
                            windowsPath.compare(windowsPath.size() - name.size(), name.size(), name) == 0 &&
                            windowsPath[windowsPath.size() - name.size() - 1] == L'\\';
    const std::string bytes = endsInName
                                  ? UnixPathOfEntry(windowsPath.substr(0, windowsPath.size() - name.size()), name)
                                  : UnixPathFromWindows(windowsPath);
    return bytes.empty() ? ToUtf8(ToUnixPath(windowsPath)) : bytes;
}

bool IsFolder(const std::wstring& windowsPath)
{
    const DWORD attributes = ::GetFileAttributesW(kx::LongPathForm(windowsPath).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Byte order with ASCII letters folded: what --sort name and path compare.
int FoldedCompare(const std::string& a, const std::string& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

HRESULT CKXSearchCliQuerySink::Initialize(const ResultPrinting* printing, const ResultFilter* filter,
                                          ResultChecks checks, bool showProgress, bool showEntries) noexcept
{
    m_printing = printing;
    m_filter = filter != nullptr && filter->Active() ? filter : nullptr;
    m_checks = std::move(checks);
    RETURN_IF_FAILED(m_heldLock.Init());
    m_showProgress = showProgress;
    m_showEntries = showEntries;
    m_traceQueriesAtStart = TraceLevelQueries();
    m_runEnded.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    RETURN_LAST_ERROR_IF(!m_runEnded);
    m_stopWanted.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    RETURN_LAST_ERROR_IF(!m_stopWanted);
    return S_OK;
}

void CKXSearchCliQuerySink::WantStop(StopReason reason) noexcept
{
    if (m_stopReason != StopReason::None) return;
    m_stopReason = reason;
    ::SetEvent(m_stopWanted.Get());
}

STDMETHODIMP CKXSearchCliQuerySink::OnResult(IKXSearchQueryResult* result) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, result);
    // Results that come while the stop is on its way are not shown.
    if (m_stopReason != StopReason::None) return S_OK;
    if (m_filter != nullptr && !Keeps(result)) return S_OK;
    if (!m_checks.queries.empty()) {
        bool matches = false;
        RETURN_IF_FAILED(CheckResult(result, &matches));
        if (!matches) return S_OK;
    }
    ::InterlockedIncrement(&m_resultCount);
    if (m_printing != nullptr && !m_printing->countOnly) RETURN_IF_FAILED(PrintResult(result));
    const OutputStream::Status output = StandardOutput().State();
    if (output == OutputStream::Status::ReaderGone) WantStop(StopReason::OutputGone);
    if (output == OutputStream::Status::Failed) WantStop(StopReason::OutputFailed);
    if (m_printing != nullptr && m_printing->maxResults != 0 &&
        static_cast<unsigned long>(m_resultCount) >= m_printing->maxResults) {
        WantStop(StopReason::EnoughResults);
    }
    return S_OK;
}

bool CKXSearchCliQuerySink::Keeps(IKXSearchQueryResult* result) noexcept
{
    bool keeps = false;
    kx::GuardedCall([&]() -> HRESULT {
        kx::UniqueBstr path;
        kx::UniqueBstr name;
        RETURN_IF_FAILED(result->GetPath(path.Receive()));
        RETURN_IF_FAILED(result->GetName(name.Receive()));
        const std::wstring windowsPath = ToWString(path);
        const bool unixPaths = m_printing != nullptr && m_printing->unixPaths;
        const std::wstring shown = FromUtf8ForDisplay(ShownPathBytes(windowsPath, ToWString(name), unixPaths));
        keeps = m_filter->Keeps(windowsPath, ToWString(name), shown);
        return S_OK;
    });
    return keeps;
}

HRESULT CKXSearchCliQuerySink::PrintResult(IKXSearchQueryResult* result) noexcept
{
    return kx::GuardedCall([&]() -> HRESULT {
        ResultFields fields;
        kx::UniqueBstr path;
        kx::UniqueBstr name;
        RETURN_IF_FAILED(result->GetPath(path.Receive()));
        RETURN_IF_FAILED(result->GetName(name.Receive()));
        fields.path = ShownPathBytes(ToWString(path), ToWString(name), m_printing->unixPaths);
        if (m_printing->format != OutputFormat::Paths || m_printing->sortKey == SortKey::Name) {
            // Under Wine a byte that is no UTF-8 stands in the name as a
            // stand-in character; the Linux path has the real one.
            const size_t slash = fields.path.rfind('/');
            fields.name = m_printing->unixPaths && slash != std::string::npos ? fields.path.substr(slash + 1)
                                                                              : ToUtf8(ToWString(name));
        }
        fields.path = ShownUnder(m_printing->shownFolders, fields.path);
        if (m_printing->format != OutputFormat::Paths) {
            RETURN_IF_FAILED(ReadResultValues(result, m_printing->fields, &fields.values));
        }
        std::string line = FormatResultLine(m_printing->format, fields, m_printing->nulTerminated);
        if (m_printing->escapeControls && m_printing->format == OutputFormat::Paths) {
            line = EscapeControls(fields.path);
            if (m_printing->colours != nullptr) {
                const bool folder = m_printing->foldersReported && IsFolder(ToWString(path));
                line = m_printing->colours->Paint(line, folder);
            }
            line += '\n';
        } else if (m_printing->escapeControls && m_printing->format == OutputFormat::Long) {
            line = EscapeControls(line.substr(0, line.size() - 1), true) + '\n';
        }
        if (m_printing->sortKey == SortKey::None) {
            LiveStatusLine().BeforeResult();
            StandardOutput().WriteBytes(line);
            return S_OK;
        }
        HeldResult held{std::move(line), std::nullopt, std::string(), true};
        if (m_printing->sortKey == SortKey::Name) held.text = fields.name;
        if (m_printing->sortKey == SortKey::Path) held.text = fields.path;
        if (m_printing->sortKey == SortKey::Field) {
            std::vector<ResultValue> values;
            RETURN_IF_FAILED(ReadResultValues(result, {m_printing->sortField}, &values));
            held.order = values[0].order;
            held.hasValue = values[0].text.has_value();
            held.text = values[0].text.value_or(std::string());
        }
        kx::CriticalSectionGuard guard(m_heldLock);
        m_held.push_back(std::move(held));
        return S_OK;
    });
}

void CKXSearchCliQuerySink::PrintHeld()
{
    kx::CriticalSectionGuard guard(m_heldLock);
    const bool descending = m_printing != nullptr && m_printing->descending;
    // Folded text, numbers as numbers; a result without the value comes last either way.
    const auto before = [descending](const HeldResult& a, const HeldResult& b) {
        if (a.hasValue != b.hasValue) return a.hasValue;
        if (a.order && b.order && *a.order != *b.order) return descending ? *a.order > *b.order : *a.order < *b.order;
        const int compared = FoldedCompare(a.text, b.text);
        return descending ? compared > 0 : compared < 0;
    };
    std::stable_sort(m_held.begin(), m_held.end(), before);
    for (const HeldResult& held : m_held) {
        LiveStatusLine().BeforeResult();
        StandardOutput().WriteBytes(held.line);
    }
    m_held.clear();
}

HRESULT CKXSearchCliQuerySink::CheckResult(IKXSearchQueryResult* result, bool* matches) noexcept
{
    return kx::GuardedCall([&]() -> HRESULT {
        kx::UniqueBstr path;
        kx::UniqueBstr name;
        RETURN_IF_FAILED(result->GetPath(path.Receive()));
        RETURN_IF_FAILED(result->GetName(name.Receive()));
        // The path as it is printed: relative under a folder given relative.
        std::string shownBytes = ShownPathBytes(ToWString(path), ToWString(name), m_checks.unixPaths);
        if (m_printing != nullptr) shownBytes = ShownUnder(m_printing->shownFolders, shownBytes);
        const std::wstring shownPath = FromUtf8ForDisplay(shownBytes);
        ResultCandidate candidate(result, ToWString(name), shownPath);
        *matches = ResultMatches(m_checks.queries, candidate);
        return S_OK;
    });
}

long CKXSearchCliQuerySink::EntriesSeen() const noexcept
{
    // The plug-in asks about its Trace level once per entry it tests and once per match.
    const long seen = TraceLevelQueries() - m_traceQueriesAtStart - m_resultCount;
    return seen < 0 ? 0 : seen;
}

void CKXSearchCliQuerySink::ShowProgress() noexcept
{
    if (!m_showProgress) return;
    kx::GuardedCall([&]() -> HRESULT {
        std::wstring line = std::to_wstring(m_resultCount) + L" results";
        if (m_showEntries) line += L", " + std::to_wstring(EntriesSeen()) + L" entries seen";
        LiveStatusLine().Show(line);
        return S_OK;
    });
}

void CKXSearchCliQuerySink::ClearProgress() noexcept
{
    if (m_showProgress) LiveStatusLine().Clear();
}

STDMETHODIMP CKXSearchCliQuerySink::OnError(HRESULT, BSTR) noexcept
{
    return S_OK;
}

STDMETHODIMP CKXSearchCliQuerySink::OnMessage(BSTR) noexcept
{
    return S_OK;
}

STDMETHODIMP CKXSearchCliQuerySink::OnStateChanged(long state) noexcept
{
    if (state == QueryStateCompleted || state == QueryStateAborted) ::SetEvent(m_runEnded.Get());
    return S_OK;
}

STDMETHODIMP CKXSearchCliQuerySink::OnProgressChanged(double) noexcept
{
    return S_OK;
}
