#include "FailureTrace.h"
#include <cstdio>
#include "ComException.h"
#include "TraceLog.h"

bool FailureTraceBuilt() noexcept
{
#ifdef KX_TRACE_FAILURES
    return true;
#else
    return false;
#endif
}

void TraceFailure(const wchar_t* moduleName, const kx::FailureInfo& failure) noexcept
{
    if (!FailureTraceBuilt()) return;
    static thread_local bool writing = false;
    if (writing) return;
    writing = true;
    try {
        CTraceLog log(moduleName);
        if (log.IsEnabled(TraceLevel::Trace)) {
            wchar_t text[512] = {};
            _snwprintf(text, 511, L"Failed with 0x%08lX at %hs%hs%hs.", static_cast<unsigned long>(failure.hr),
                       failure.expression != nullptr ? failure.expression : "",
                       failure.exception != nullptr ? ": " : "", failure.exception != nullptr ? failure.exception : "");
            wchar_t file[260] = {};
            _snwprintf(file, 259, L"%hs", failure.file != nullptr ? failure.file : "");
            log.Write(TraceLevel::Trace, text, file, failure.line);
        }
    } catch (...) {}
    writing = false;
}
