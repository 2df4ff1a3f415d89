#include "TraceLoggerState.h"
#include <cwchar>
#include "TraceRecordFormat.h"
#include "support/ComException.h"

namespace {

// An unset variable gives an empty text.
std::wstring EnvironmentVariable(const wchar_t* name)
{
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return std::wstring();
    std::wstring value(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(name, &value[0], size);
    value.resize(length < size ? length : 0);
    return value;
}

TraceLevel LowestEnabledLevel(const std::wstring& text) noexcept
{
    if (::_wcsicmp(text.c_str(), L"trace") == 0) return TraceLevel::Trace;
    if (::_wcsicmp(text.c_str(), L"warning") == 0) return TraceLevel::Warning;
    return TraceLevel::Error;
}

} // namespace

TraceLoggerConfiguration ReadTraceConfigurationFromEnvironment()
{
    TraceLoggerConfiguration configuration;
    configuration.lowestEnabled = LowestEnabledLevel(EnvironmentVariable(L"KXSEARCH_TRACE_LEVEL"));
    configuration.file = EnvironmentVariable(L"KXSEARCH_TRACE_FILE");
    return configuration;
}

TraceLoggerState::TraceLoggerState(const TraceLoggerConfiguration& configuration) noexcept
    : m_levels(configuration.lowestEnabled)
{
    // Cannot fail on any supported system version.
    m_lock.Init();
    if (!configuration.file.empty()) m_output.SetTarget(configuration.file.c_str());
}

TraceLoggerState& TraceLoggerState::Process()
{
    static TraceLoggerState state(ReadTraceConfigurationFromEnvironment());
    return state;
}

bool TraceLoggerState::IsEnabled(TraceLevel level, const wchar_t* module) noexcept
{
    if (m_watch != nullptr && level >= m_lowestWatched) return true;
    kx::CriticalSectionGuard guard(m_lock);
    return m_levels.IsEnabled(level, module);
}

HRESULT TraceLoggerState::Enable(TraceLevel level, const wchar_t* module, bool enabled) noexcept
{
    kx::CriticalSectionGuard guard(m_lock);
    return kx::GuardedCall([&]() -> HRESULT {
        m_levels.Enable(level, module, enabled);
        return S_OK;
    });
}

HRESULT TraceLoggerState::SetOutput(const wchar_t* target) noexcept
{
    kx::CriticalSectionGuard guard(m_lock);
    return m_output.SetTarget(target);
}

void TraceLoggerState::NoteTraceLevelQuery() noexcept
{
    ::InterlockedIncrement(&m_traceLevelQueries);
}

void TraceLoggerState::SetMessageDisplay(TraceMessageDisplay display) noexcept
{
    m_display = display;
}

void TraceLoggerState::SetRecordWatch(TraceLevel lowestWatched, TraceRecordWatch watch) noexcept
{
    m_lowestWatched = lowestWatched;
    m_watch = watch;
}

HRESULT TraceLoggerState::Write(TraceLevel level, const wchar_t* module, const wchar_t* message,
                                const wchar_t* sourceFile, long line) noexcept
{
    const TraceRecordWatch watch = m_watch;
    if (watch != nullptr && level >= m_lowestWatched && message != nullptr) watch(level, message, sourceFile, line);
    {
        kx::CriticalSectionGuard guard(m_lock);
        if (!m_levels.IsEnabled(level, module)) return S_FALSE;
    }
    return kx::GuardedCall([&]() -> HRESULT {
        SYSTEMTIME now{};
        ::GetLocalTime(&now);
        const TraceMessageDisplay display = m_display;
        const std::wstring shown = display != nullptr && message != nullptr ? display(message) : std::wstring();
        const std::string record =
            FormatTraceRecord(now, level, module, display != nullptr ? shown.c_str() : message, sourceFile, line);
        kx::CriticalSectionGuard guard(m_lock);
        return m_output.Write(record);
    });
}
