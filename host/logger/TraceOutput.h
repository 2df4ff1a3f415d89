// Where trace records go: standard error, or a file that is appended to.
// Not locked: the owner serialises every call.
#pragma once
#include <windows.h>
#include <string>
#include "support/UniqueResource.h"

class TraceOutput
{
public:
    TraceOutput() noexcept = default;

    // "stderr" (any case) or a file path; the file is created when missing.
    // On failure the previous output stays in use.
    HRESULT SetTarget(const wchar_t* target) noexcept;
    HRESULT Write(const std::string& record) noexcept;

private:
    // Null while the records go to standard error.
    kx::UniqueHandle m_file;
};
