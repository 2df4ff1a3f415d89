// The host's trace logger component: every instance works on the process's
// one set of levels and output (TraceLoggerState), so instances are cheap.
#pragma once
#include <windows.h>
#include "KXTraceLogger.h"
#include "TraceLoggerState.h"
#include "support/com/ComObject.h"

class CKXHostTraceLogger : public CComObjectRootEx<CComMultiThreadModel>, public IKXTraceLogger
{
public:
    BEGIN_COM_MAP(CKXHostTraceLogger)
        COM_INTERFACE_ENTRY(IKXTraceLogger)
    END_COM_MAP()

    virtual ~CKXHostTraceLogger() = default;
    HRESULT FinalConstruct() noexcept;

    // A null or empty module name stands for every module.
    STDMETHOD(IsTraceEnabled)(BSTR moduleName, VARIANT_BOOL* enabled) noexcept override;
    STDMETHOD(EnableTrace)(BSTR moduleName, VARIANT_BOOL enable) noexcept override;
    STDMETHOD(IsWarningEnabled)(BSTR moduleName, VARIANT_BOOL* enabled) noexcept override;
    STDMETHOD(EnableWarning)(BSTR moduleName, VARIANT_BOOL enable) noexcept override;
    STDMETHOD(IsErrorEnabled)(BSTR moduleName, VARIANT_BOOL* enabled) noexcept override;
    STDMETHOD(WriteTrace)(BSTR moduleName, BSTR message, BSTR sourceFile, LONG line) noexcept override;
    STDMETHOD(EnableError)(BSTR moduleName, VARIANT_BOOL enable) noexcept override;
    STDMETHOD(WriteWarning)(BSTR moduleName, BSTR message, BSTR sourceFile, LONG line) noexcept override;
    // "stderr" or a file path (appended to).
    STDMETHOD(SetOutput)(BSTR target) noexcept override;
    STDMETHOD(WriteError)(BSTR moduleName, BSTR message, BSTR sourceFile, LONG line) noexcept override;

private:
    HRESULT Query(TraceLevel level, BSTR moduleName, VARIANT_BOOL* enabled) noexcept;

    TraceLoggerState* m_state = nullptr;
};

HRESULT WINAPI CreateHostTraceLogger(IUnknown* outer, REFIID iid, void** ppv) noexcept;
