// Trace statements: one short line at the place a message belongs. The logger
// component decides whether a level is wanted; without it nothing happens.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <type_traits>
#include <wrl/client.h>
#include "KXTraceLogger.h"
#include "TraceMessages.h"
#include "UniqueResource.h"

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

// The trace statement: the message goes out under the module name
// "KXSearchPluginFileSystem", formatted only when its level is enabled.
template <class... Args>
void TraceStatement(const TraceMessage& message, Args... args)
{
    // The arguments travel through "...": only what %s and %d can take.
    static_assert(
        ((std::is_convertible_v<Args, const wchar_t*> || (std::is_integral_v<Args> && sizeof(Args) <= sizeof(int))) &&
         ...),
        "trace arguments are UTF-16 strings or 32-bit integers");
    CTraceLog log(kTraceModuleName);
    if (!log.IsEnabled(message.level)) return;
    if constexpr (sizeof...(Args) == 0) {
        log.Write(message.level, message.format, message.sourcePath, message.line);
    } else {
        const kx::UniqueBstr text(FormatBstr(message.format, args...));
        log.Write(message.level, text.Get(), message.sourcePath, message.line);
    }
}
