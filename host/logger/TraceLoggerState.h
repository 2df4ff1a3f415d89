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

// Turns a message into the text that is written, e.g. with the paths a
// person can open; it runs outside the state's lock and may throw std::bad_alloc.
using TraceMessageDisplay = std::wstring (*)(const wchar_t* message);

// Sees a record as it comes, before it is written or dropped by its level:
// an engine in this process acts on what the plug-in reports. The source
// file (name and extension) and line name the statement, whatever its text.
using TraceRecordWatch = void (*)(TraceLevel level, const wchar_t* message, const wchar_t* sourceFile,
                                  long line) noexcept;

class TraceLoggerState
{
public:
    // A file that cannot be opened leaves the output on standard error.
    explicit TraceLoggerState(const TraceLoggerConfiguration& configuration) noexcept;
    TraceLoggerState(const TraceLoggerState&) = delete;
    TraceLoggerState& operator=(const TraceLoggerState&) = delete;

    // The process's state; the first call reads the environment and opens the file.
    static TraceLoggerState& Process();

    // Whether a record of the level is wanted: written, or seen by the watch.
    bool IsEnabled(TraceLevel level, const wchar_t* module) noexcept;
    HRESULT Enable(TraceLevel level, const wchar_t* module, bool enabled) noexcept;
    HRESULT SetOutput(const wchar_t* target) noexcept;
    // Null writes messages as they come (the default).
    void SetMessageDisplay(TraceMessageDisplay display) noexcept;
    // Records of lowestWatched and above go to watch (null: none), whatever levels are written.
    void SetRecordWatch(TraceLevel lowestWatched, TraceRecordWatch watch) noexcept;
    // How often any module asked whether its Trace level is on: the plug-in
    // asks once for each entry it tests and once for each match, which lets
    // an engine show how far a walk has come.
    long TraceLevelQueries() const noexcept { return m_traceLevelQueries; }
    void NoteTraceLevelQuery() noexcept;
    // Records of a level that is off for the module are dropped (S_FALSE).
    HRESULT Write(TraceLevel level, const wchar_t* module, const wchar_t* message, const wchar_t* sourceFile,
                  long line) noexcept;

private:
    kx::CriticalSection m_lock;
    TraceLevelTable m_levels;
    TraceOutput m_output;
    volatile TraceMessageDisplay m_display = nullptr;
    // Set before the search starts, read by every trace statement.
    volatile TraceRecordWatch m_watch = nullptr;
    volatile TraceLevel m_lowestWatched = TraceLevel::Error;
    volatile LONG m_traceLevelQueries = 0;
};
