#include "FileSystemPlugin.h"
#include <string>
#include <wrl/client.h>
#include "KXPluginRegistry.h"
#include "KXSearchPluginFileSystemSettings.h"
#include "support/ComException.h"
#include "support/HResult.h"

using Microsoft::WRL::ComPtr;

namespace {

const wchar_t kPluginDllName[] = L"KXSearchPluginFileSystem.dll";
const wchar_t kHostDllName[] = L"KXSearchHost.dll";

// How to register the plug-in: with the DLLs beside this program (an install
// or the release archive), regsvr32 and their real paths (the plug-in's
// registry entry is written through the host's DLL, so that comes first);
// else, in a clone's build, the project's own commands.
std::wstring RegisterHint()
{
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, &program[0], static_cast<DWORD>(program.size()));
        if (length == 0) break;
        if (length < program.size()) {
            program.resize(length);
            const std::wstring folder = program.substr(0, program.find_last_of(L'\\') + 1);
            const std::wstring dll = folder + kPluginDllName;
            const std::wstring host = folder + kHostDllName;
            if (::GetFileAttributesW(dll.c_str()) == INVALID_FILE_ATTRIBUTES) break;
            const bool hostBeside = ::GetFileAttributesW(host.c_str()) != INVALID_FILE_ATTRIBUTES;
            return L"register it with: " + (hostBeside ? L"regsvr32 /s \"" + host + L"\" && " : std::wstring()) +
                   L"regsvr32 /s \"" + dll + L"\" && regsvr32 /s /n /i \"" + dll + L"\"";
        }
        program.resize(program.size() * 2);
    }
    return std::wstring(L"register it with: scripts/wine regsvr32 /s ") + kPluginDllName +
           L" && scripts/wine regsvr32 /s /n /i " + kPluginDllName + L" (scripts/kxsearch does this by itself)";
}

// The entry's source, if it keeps a folder list; S_FALSE when it does not.
HRESULT CreateSourceOfEntry(IKXPluginRegistryEntry* entry, IKXSearchQuerySource** source, HRESULT* createFailure)
{
    CLSID classId = {};
    RETURN_IF_FAILED(entry->GetClassId(&classId));
    ComPtr<IKXSearchQuerySource> candidate;
    // In-process only: with a local server allowed, a class caught half-registered
    // makes COM start a surrogate dllhost.exe for it, which keeps the prefix's
    // server alive for minutes.
    const HRESULT created = ::CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&candidate));
    if (FAILED(created)) {
        *createFailure = created;
        return S_FALSE;
    }
    ComPtr<IKXSearchPluginFileSystemSettings> settings;
    if (FAILED(candidate.As(&settings))) return S_FALSE;
    *source = candidate.Detach();
    return S_OK;
}

} // namespace

HRESULT CreateFileSystemSource(IKXSearchQuerySource** source, std::wstring* error) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, source);
    *source = nullptr;
    return kx::GuardedCall([&]() -> HRESULT {
        ComPtr<IKXPluginRegistry> registry;
        // In-process only, as the plug-in's class below: a surrogate started for a class caught half-registered
        // would hold the caller's pipes open long after the search.
        const HRESULT hr =
            ::CoCreateInstance(CLSID_KXPluginRegistry, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&registry));
        if (FAILED(hr)) {
            *error = L"the plug-in registry is not available";
            return hr;
        }
        long count = 0;
        RETURN_IF_FAILED(registry->GetEntryCount(CATID_KXSearchPlugin, &count));
        HRESULT createFailure = S_OK;
        for (long i = 0; i < count; ++i) {
            ComPtr<IKXPluginRegistryEntry> entry;
            if (FAILED(registry->GetEntry(CATID_KXSearchPlugin, i, &entry))) continue;
            if (CreateSourceOfEntry(entry.Get(), source, &createFailure) == S_OK) return S_OK;
        }
        if (count == 0) {
            *error = L"no search plug-in is registered; " + RegisterHint();
            return REGDB_E_CLASSNOTREG;
        }
        if (FAILED(createFailure)) {
            *error = L"the registered search plug-in cannot be created; " + RegisterHint();
            return createFailure;
        }
        *error = L"no registered search plug-in searches folders";
        return E_NOINTERFACE;
    });
}
