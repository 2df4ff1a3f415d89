// One trace record as one UTF-8 line of text:
//   2026-12-22 18:30:01.123 [Warning] Module File.cpp:629 message
#pragma once
#include <windows.h>
#include <string>
#include "support/TraceLevel.h"

// Null strings count as empty; line breaks become blanks so that a record
// never spans lines. May throw std::bad_alloc.
std::string FormatTraceRecord(const SYSTEMTIME& time, TraceLevel level, const wchar_t* module, const wchar_t* message,
                              const wchar_t* sourceFile, long line);
