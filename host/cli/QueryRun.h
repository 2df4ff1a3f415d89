// Runs one query handle to its end, as an engine's thread does, and stops it
// when the user interrupts (Ctrl-C).
#pragma once
#include <windows.h>
#include "KXSearchQuery.h"
#include "CliQuerySink.h"

enum class RunOutcome { Completed, Aborted, Interrupted, OutputClosed };

// Installs the console control handler; Ctrl-C and Ctrl-Break then signal
// InterruptEvent() instead of ending the process.
HRESULT InstallInterruptHandler() noexcept;
HANDLE InterruptEvent() noexcept;

// Starts the handle and waits until its sink hears Completed or Aborted, or
// until an interrupt or the end of the output's reader, which stop the handle.
HRESULT RunToEnd(IKXSearchQueryHandle* handle, CKXSearchCliQuerySink* sink, RunOutcome* outcome) noexcept;
