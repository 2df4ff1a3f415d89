#include "TraceLevelSetup.h"
#include <wrl/client.h>
#include "KXTraceLogger.h"
#include "support/HResult.h"

using Microsoft::WRL::ComPtr;

HRESULT ApplyTraceLevel(TraceLevel level) noexcept
{
    ComPtr<IKXTraceLogger> logger;
    RETURN_IF_FAILED(::CoCreateInstance(CLSID_KXTraceLogger, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&logger)));
    const VARIANT_BOOL warnings = level != TraceLevel::Error ? VARIANT_TRUE : VARIANT_FALSE;
    const VARIANT_BOOL traces = level == TraceLevel::Trace ? VARIANT_TRUE : VARIANT_FALSE;
    // A null module name addresses every module.
    RETURN_IF_FAILED(logger->EnableError(nullptr, VARIANT_TRUE));
    RETURN_IF_FAILED(logger->EnableWarning(nullptr, warnings));
    return logger->EnableTrace(nullptr, traces);
}
