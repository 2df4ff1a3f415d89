#include "TraceLog.h"
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cwchar>
#include <objbase.h>
#include "ComException.h"
#include "UniqueResource.h"
#include "BstrAllocation.h"

namespace {

// Room the platform's path splitting gets for each part, terminator included.
constexpr size_t kDriveCapacity = 3;
constexpr size_t kPartCapacity = 256;

// The file name and extension of a source path, without drive or directory.
struct SourcePathParts
{
    wchar_t drive[kDriveCapacity] = {};
    wchar_t directory[kPartCapacity] = {};
    wchar_t name[kPartCapacity] = {};
    wchar_t extension[kPartCapacity] = {};

    explicit SourcePathParts(const wchar_t* sourcePath) noexcept
    {
        // On failure the parts stay (or are reset to) empty, which is all a record needs.
        if (sourcePath == nullptr) return;
        ::_wsplitpath_s(sourcePath, drive, kDriveCapacity, directory, kPartCapacity, name, kPartCapacity, extension,
                        kPartCapacity);
    }

    BSTR FileNameOrThrow() const
    {
        const size_t nameLength = std::wcslen(name);
        const size_t extensionLength = std::wcslen(extension);
        BSTR fileName = ::SysAllocStringLen(nullptr, static_cast<UINT>(nameLength + extensionLength));
        if (fileName == nullptr) kx::ThrowHResult(E_OUTOFMEMORY);
        std::wmemcpy(fileName, name, nameLength);
        std::wmemcpy(fileName + nameLength, extension, extensionLength + 1);
        return fileName;
    }
};

// Formats into a buffer of capacity units: never writes past it, always
// terminates, and reports a text that did not fit.
HRESULT FormatIntoBuffer(wchar_t* buffer, size_t capacity, const wchar_t* format, va_list args) noexcept
{
    if (capacity == 0) return E_INVALIDARG;
    if (capacity > static_cast<size_t>(INT_MAX)) {
        buffer[0] = L'\0';
        return E_INVALIDARG;
    }
    const size_t room = capacity - 1;
    // _vsnwprintf keeps %s as a wide string under mingw; the C99 family reads it as narrow.
    const int written = ::_vsnwprintf(buffer, room, format, args);
    if (written < 0 || static_cast<size_t>(written) > room) {
        buffer[room] = L'\0';
        return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    }
    buffer[written] = L'\0';
    return S_OK;
}

} // namespace

CTraceLog::CTraceLog(const wchar_t* moduleName)
{
    m_module = kx::CopyToBstrOrThrow(moduleName);
    // Without a logger component every statement simply does nothing.
    ::CoCreateInstance(CLSID_KXTraceLogger, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&m_logger));
}

CTraceLog::~CTraceLog() = default;

bool CTraceLog::IsEnabled(TraceLevel level) const noexcept
{
    if (m_logger == nullptr) return false;
    // A failed query leaves the flag as it is, so the answer stays "disabled".
    VARIANT_BOOL enabled = VARIANT_FALSE;
    switch (level) {
    case TraceLevel::Trace: m_logger->IsTraceEnabled(m_module.Get(), &enabled); break;
    case TraceLevel::Warning: m_logger->IsWarningEnabled(m_module.Get(), &enabled); break;
    case TraceLevel::Error: m_logger->IsErrorEnabled(m_module.Get(), &enabled); break;
    }
    return enabled != VARIANT_FALSE;
}

void CTraceLog::WriteTrace(const wchar_t* message, const wchar_t* sourcePath, long line)
{
    Forward(&IKXTraceLogger::WriteTrace, message, sourcePath, line);
}

void CTraceLog::WriteWarning(const wchar_t* message, const wchar_t* sourcePath, long line)
{
    Forward(&IKXTraceLogger::WriteWarning, message, sourcePath, line);
}

void CTraceLog::WriteError(const wchar_t* message, const wchar_t* sourcePath, long line)
{
    Forward(&IKXTraceLogger::WriteError, message, sourcePath, line);
}

void CTraceLog::Write(TraceLevel level, const wchar_t* message, const wchar_t* sourcePath, long line)
{
    switch (level) {
    case TraceLevel::Trace: WriteTrace(message, sourcePath, line); break;
    case TraceLevel::Warning: WriteWarning(message, sourcePath, line); break;
    case TraceLevel::Error: WriteError(message, sourcePath, line); break;
    }
}

void CTraceLog::Forward(LoggerWrite write, const wchar_t* message, const wchar_t* sourcePath, long line)
{
    if (m_logger == nullptr) return;
    const SourcePathParts parts(sourcePath);
    kx::UniqueBstr text = kx::CopyToBstrOrThrow(message);
    kx::UniqueBstr sourceFile(parts.FileNameOrThrow());
    (m_logger.Get()->*write)(m_module.Get(), text.Get(), sourceFile.Get(), line);
}

BSTR FormatBstr(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measureArgs;
    va_copy(measureArgs, args);
    const int measured = ::_vscwprintf(format, measureArgs);
    va_end(measureArgs);
    // A format that cannot be measured yields an empty text.
    const UINT length = measured < 0 ? 0 : static_cast<UINT>(measured);
    // A BSTR of length units has room for the terminator: formatting needs no second buffer.
    BSTR text = ::SysAllocStringLen(nullptr, length);
    if (text == nullptr) {
        va_end(args);
        kx::ThrowHResult(E_OUTOFMEMORY);
    }
    text[0] = L'\0';
    if (measured > 0) FormatIntoBuffer(text, length + 1, format, args);
    va_end(args);
    return text;
}
