// Sets what the host's trace logger writes, for every module, before a query runs.
#pragma once
#include <windows.h>
#include "CommandLine.h"

HRESULT ApplyTraceLevel(TraceLevel level) noexcept;
