// Runs one query handle to its end, as an engine's thread does, and stops it
// when the user interrupts (Ctrl-C, or SIGTERM forwarded as one), when
// enough results are printed, or when the output can take no more.
#pragma once
#include <windows.h>
#include "KXSearchQuery.h"
#include "CliQuerySink.h"

enum class RunOutcome
{
    Completed,
    Aborted,
    Interrupted,
    EnoughResults,
    OutputGone,
    OutputFailed
};

// Installs the console control handler; Ctrl-C, Ctrl-Break and a close then
// stop the running search instead of ending the process.
HRESULT InstallInterruptHandler() noexcept;

// Starts the handle and waits until its sink hears Completed or Aborted, or
// until an interrupt or the sink's wish, which stop the handle.
HRESULT RunToEnd(IKXSearchQueryHandle* handle, CKXSearchCliQuerySink* sink, RunOutcome* outcome) noexcept;

// The one place where kxsearch asks a running query to stop.
HRESULT StopQuery(IKXSearchQueryHandle* handle) noexcept;
