#include "FileSystemPlugin.h"
#include <wrl/client.h>
#include "KXPluginRegistry.h"
#include "KXSearchPluginFileSystemSettings.h"
#include "support/ComException.h"
#include "support/HResult.h"
#include "support/ModulePath.h"

using Microsoft::WRL::ComPtr;

namespace {

const wchar_t kHostDll[] = L"KXSearchHost.dll";
const wchar_t kPluginDll[] = L"KXSearchPluginFileSystem.dll";

bool FileExists(const std::wstring& path) noexcept
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// How to register: the commands with the real paths where the DLLs lie beside kxsearch.exe (the release
// archive, an install); in a build folder they lie elsewhere, and scripts/kxsearch registers them itself.
// The host comes first: the plug-in's /n /i makes its entry through the host's plug-in registry.
std::wstring RegisterHint()
{
    const std::wstring elsewhere =
        std::wstring(L"register ") + kHostDll + L", then " + kPluginDll +
        L" with regsvr32 and again with regsvr32 /n /i (scripts/kxsearch does this by itself)";
    std::wstring exe;
    if (FAILED(kx::GetModulePath(nullptr, exe))) return elsewhere;
    const std::wstring folder = exe.substr(0, exe.find_last_of(L"\\/") + 1);
    if (!FileExists(folder + kHostDll) || !FileExists(folder + kPluginDll)) return elsewhere;
    const std::wstring plugin = L"\"" + folder + kPluginDll + L"\"";
    return L"register the DLLs beside kxsearch.exe, in this order: regsvr32 \"" + folder + kHostDll + L"\", regsvr32 " +
           plugin + L" and regsvr32 /n /i " + plugin;
}

// The entry's source, if it keeps a folder list; S_FALSE when it does not.
HRESULT CreateSourceOfEntry(IKXPluginRegistryEntry* entry, IKXSearchQuerySource** source, HRESULT* createFailure)
{
    CLSID classId = {};
    RETURN_IF_FAILED(entry->GetClassId(&classId));
    ComPtr<IKXSearchQuerySource> candidate;
    const HRESULT created = ::CoCreateInstance(classId, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&candidate));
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
        const HRESULT hr = ::CoCreateInstance(CLSID_KXPluginRegistry, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&registry));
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
            *error = std::wstring(L"no search plug-in is registered; ") + RegisterHint();
            return REGDB_E_CLASSNOTREG;
        }
        if (FAILED(createFailure)) {
            *error = std::wstring(L"the registered search plug-in cannot be created; ") + RegisterHint();
            return createFailure;
        }
        *error = L"no registered search plug-in searches folders";
        return E_NOINTERFACE;
    });
}
