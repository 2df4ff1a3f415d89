// The trace logger's settings and output, shared by every logger instance of
// the process: the plug-in makes a new instance for each statement, so
// instances hold nothing of their own.
#pragma once
#include <windows.h>
#include <string>
#include "TraceLevelTable.h"
#include "TraceOutput.h"
#include "support/CriticalSection.h"

struct TraceLoggerConfiguration
{
    TraceLevel lowestEnabled = TraceLevel::Error;
    std::wstring file; // empty: standard error
};

// KXSEARCH_TRACE_LEVEL (error | warning | trace, any case; anything else
// counts as error) and KXSEARCH_TRACE_FILE. May throw std::bad_alloc.
TraceLoggerConfiguration ReadTraceConfigurationFromEnvironment();

class TraceLoggerState
{
public:
    // A file that cannot be opened leaves the output on standard error.
    explicit TraceLoggerState(const TraceLoggerConfiguration& configuration) noexcept;
    TraceLoggerState(const TraceLoggerState&) = delete;
    TraceLoggerState& operator=(const TraceLoggerState&) = delete;

    // The process's state; the first call reads the environment and opens the file.
    static TraceLoggerState& Process();

    bool IsEnabled(TraceLevel level, const wchar_t* module) noexcept;
    HRESULT Enable(TraceLevel level, const wchar_t* module, bool enabled) noexcept;
    HRESULT SetOutput(const wchar_t* target) noexcept;
    // Records of a level that is off for the module are dropped (S_FALSE).
    HRESULT Write(TraceLevel level, const wchar_t* module, const wchar_t* message, const wchar_t* sourceFile,
                  long line) noexcept;

private:
    kx::CriticalSection m_lock;
    TraceLevelTable m_levels;
    TraceOutput m_output;
};
