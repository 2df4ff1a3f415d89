// The failure hook that each module installs at load (kx::SetFailureHook):
// where a failure left a function, with the expression, the HRESULT and what
// GuardedCall caught. A build with failure tracing (the CMake option
// KX_TRACE_FAILURES) writes each as a Trace record under the module's name;
// by default nothing is written, so a module's trace output is what its
// contract says.
#pragma once
#include "HResult.h"

// Whether this build writes failures.
bool FailureTraceBuilt() noexcept;

// The record of failure under moduleName; a failure inside the writing
// itself is not written again.
void TraceFailure(const wchar_t* moduleName, const kx::FailureInfo& failure) noexcept;
