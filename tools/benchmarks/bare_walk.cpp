// The platform's limit for a folder walk: FindFirstFileW over "*.*", depth
// first, every entry but "." and "..", in one process, with nothing else done.
// kxsearch's file-name queries are measured against it (tools/bench).
//
// With --activate, the walk also creates and releases one trace logger per
// entry with CoCreateInstance (CLSCTX_ALL, class object registered in this
// multithreaded process, as kxsearch does): the one COM activation per tested
// entry that the plug-in's contract requires, with nothing else of the plug-in.
//
//   bare_walk FOLDER [--activate]   prints the number of entries
#include <windows.h>
#include <objbase.h>
#include <cstdio>
#include <cwchar>
#include <string>
#include <wrl/client.h>
#include "host/logger/KXHostTraceLogger.h"
#include "host/server/HostRegistration.h"

using Microsoft::WRL::ComPtr;

namespace {

CAtlModule g_benchmarkModule;

void ActivateLogger()
{
    ComPtr<IKXTraceLogger> logger;
    ::CoCreateInstance(CLSID_KXTraceLogger, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&logger));
}

unsigned long long Walk(const std::wstring& folder, bool activate)
{
    unsigned long long entries = 0;
    WIN32_FIND_DATAW entry{};
    const HANDLE find = ::FindFirstFileW((folder + L"\\*.*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        if (std::wcscmp(entry.cFileName, L".") == 0 || std::wcscmp(entry.cFileName, L"..") == 0) continue;
        ++entries;
        if (activate) ActivateLogger();
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            entries += Walk(folder + L"\\" + entry.cFileName, activate);
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    return entries;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const bool activate = argc == 3 && std::wcscmp(argv[2], L"--activate") == 0;
    if (argc != 2 && !activate) {
        std::fprintf(stderr, "usage: bare_walk FOLDER [--activate]\n");
        return 2;
    }
    if (!activate) {
        std::printf("entries: %llu\n", Walk(argv[1], false));
        return 0;
    }
    ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    HostClassObjectRegistration registration;
    if (FAILED(registration.RegisterClassObject(CLSID_KXTraceLogger, CreateHostTraceLogger))) {
        std::fprintf(stderr, "bare_walk: could not register the trace logger\n");
        return 2;
    }
    std::printf("entries: %llu\n", Walk(argv[1], true));
    registration.Revoke();
    ::CoUninitialize();
    return 0;
}
