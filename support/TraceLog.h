// Trace statements: one short line at the place a message belongs. The logger
// component decides whether a level is wanted; without it nothing happens.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>
#include "KXTraceLogger.h"
#include "TraceLevel.h"
#include "UniqueResource.h"

// One message of a module: its level, its printf-style format and the source
// file and line that the logger receives as part of the record.
struct TraceMessage
{
    TraceLevel level;
    const wchar_t* format;
    const wchar_t* sourcePath;
    long line;
};

// The holder that one trace statement creates and destroys.
class CTraceLog
{
public:
    // Throws kx::ComException(E_OUTOFMEMORY) when the name cannot be copied.
    explicit CTraceLog(const wchar_t* moduleName);
    ~CTraceLog();
    CTraceLog(const CTraceLog&) = delete;
    CTraceLog& operator=(const CTraceLog&) = delete;

    bool IsEnabled(TraceLevel level) const noexcept;
    void WriteTrace(const wchar_t* message, const wchar_t* sourcePath, long line);
    void WriteWarning(const wchar_t* message, const wchar_t* sourcePath, long line);
    void WriteError(const wchar_t* message, const wchar_t* sourcePath, long line);
    void Write(TraceLevel level, const wchar_t* message, const wchar_t* sourcePath, long line);

private:
    using LoggerWrite = HRESULT (STDMETHODCALLTYPE IKXTraceLogger::*)(BSTR, BSTR, BSTR, LONG);
    // Passes one record to the logger: the message copied, the source path cut to name and extension.
    void Forward(LoggerWrite write, const wchar_t* message, const wchar_t* sourcePath, long line);

    // Destroyed in reverse order: the module's name is freed, then the logger released.
    Microsoft::WRL::ComPtr<IKXTraceLogger> m_logger;
    kx::UniqueBstr m_module;
};
static_assert(sizeof(Microsoft::WRL::ComPtr<IKXTraceLogger>) == sizeof(IKXTraceLogger*) &&
                  sizeof(kx::UniqueBstr) == sizeof(BSTR),
              "the holder's fields keep the size of a pointer and a BSTR");

// A new BSTR formatted printf-style (%s takes a UTF-16 string); measured first,
// allocated once. Throws kx::ComException(E_OUTOFMEMORY) when it cannot be allocated.
BSTR FormatBstr(const wchar_t* format, ...);
