#include "ThreadName.h"
#include <windows.h>
#include <cstring>

namespace {

constexpr DWORD kSetThreadNameException = 0x406D1388;

#pragma pack(push, 8)
struct ThreadNameInfo
{
    DWORD type; // 0x1000
    LPCSTR name;
    DWORD threadId; // -1: the calling thread
    DWORD flags;
};
#pragma pack(pop)

// Without a debugger nobody handles the naming exception; the compiler has
// no structured handlers, so a vectored one swallows it.
LONG CALLBACK SwallowThreadNameException(EXCEPTION_POINTERS* pointers)
{
    return pointers->ExceptionRecord->ExceptionCode == kSetThreadNameException ? EXCEPTION_CONTINUE_EXECUTION
                                                                               : EXCEPTION_CONTINUE_SEARCH;
}

void AppendTruncated(char* buffer, size_t capacity, const char* piece) noexcept
{
    const size_t used = std::strlen(buffer);
    if (used + 1 >= capacity) return;
    std::strncat(buffer, piece, capacity - used - 1);
}

} // namespace

void NameThreadForDebuggers(const char* name) noexcept
{
    char text[100] = {};
    AppendTruncated(text, sizeof(text), "==");
    AppendTruncated(text, sizeof(text), name);
    AppendTruncated(text, sizeof(text), "=CThreadName=======");

    ThreadNameInfo info{0x1000, text, static_cast<DWORD>(-1), 0};
    PVOID handler = ::AddVectoredExceptionHandler(1, &SwallowThreadNameException);
    if (handler == nullptr) return;
    ::RaiseException(kSetThreadNameException, 0, sizeof(info) / sizeof(ULONG_PTR),
                     reinterpret_cast<const ULONG_PTR*>(&info));
    ::RemoveVectoredExceptionHandler(handler);
}
