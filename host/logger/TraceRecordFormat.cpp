#include "TraceRecordFormat.h"
#include <cstdio>
#include <cwchar>

namespace {

const char* LevelName(TraceLevel level) noexcept
{
    switch (level) {
    case TraceLevel::Trace: return "Trace";
    case TraceLevel::Warning: return "Warning";
    case TraceLevel::Error: return "Error";
    }
    return "";
}

// Line breaks become blanks: every record is exactly one line.
void AppendUtf8OnOneLine(std::string& out, const wchar_t* text)
{
    if (text == nullptr || text[0] == L'\0') return;
    const int length = static_cast<int>(std::wcslen(text));
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(bytes));
    ::WideCharToMultiByte(CP_UTF8, 0, text, length, &out[start], bytes, nullptr, nullptr);
    for (size_t i = start; i < out.size(); ++i) {
        if (out[i] == '\r' || out[i] == '\n') out[i] = ' ';
    }
}

} // namespace

std::string FormatTraceRecord(const SYSTEMTIME& time, TraceLevel level, const wchar_t* module, const wchar_t* message,
                              const wchar_t* sourceFile, long line)
{
    char prefix[64] = {};
    std::snprintf(prefix, sizeof(prefix), "%04u-%02u-%02u %02u:%02u:%02u.%03u [%s] ", time.wYear, time.wMonth,
                  time.wDay, time.wHour, time.wMinute, time.wSecond, time.wMilliseconds, LevelName(level));
    std::string record(prefix);
    AppendUtf8OnOneLine(record, module);
    record += ' ';
    AppendUtf8OnOneLine(record, sourceFile);
    record += ':';
    record += std::to_string(line);
    record += ' ';
    AppendUtf8OnOneLine(record, message);
    record += '\n';
    return record;
}
