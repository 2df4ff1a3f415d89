#include "PluginRegistryUpdate.h"
#include <cwchar>
#include <vector>
#include <wrl/client.h>
#include "KXPluginRegistry.h"
#include "resource.h"
#include "support/ComException.h"
#include "support/HResult.h"
#include "support/ModulePath.h"
#include "support/BstrAllocation.h"

using Microsoft::WRL::ComPtr;

namespace {

kx::UniqueBstr MakeBstrFromAnsi(const char* text)
{
    const int length = ::MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, nullptr, 0);
    if (length == 0) kx::ThrowHResult(kx::HResultFromLastError());
    kx::UniqueBstr bstr = kx::AllocateBstrOrThrow(nullptr, static_cast<size_t>(length - 1));
    ::MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, bstr.Get(), length);
    return bstr;
}

void AddAttributes(IKXPluginRegistryEntry* entry, HRESULT (STDMETHODCALLTYPE IKXPluginRegistryEntry::*add)(LONG, LONG),
                   const PluginAttributeList& list)
{
    for (const auto& [key, value] : list) (entry->*add)(key, value);
}

// Every result of the entry's setters is ignored: a partial entry is the registry's affair.
void FillAndCommit(IKXPluginRegistryEntry* entry, const PluginAttributeLists& attributes)
{
    entry->SetLibraryName(kx::CopyToBstrOrThrow(L"KXSearchLib").Get());
    entry->SetCompany(MakeBstrFromAnsi(KX_COMPANY_NAME).Get());
    entry->SetCopyright(MakeBstrFromAnsi(KX_COPYRIGHT).Get());
    entry->SetVersion(ReadModuleFileVersion().Get());
    AddAttributes(entry, &IKXPluginRegistryEntry::AddCapability, attributes.capabilities);
    AddAttributes(entry, &IKXPluginRegistryEntry::AddRequirement, attributes.requirements);
    AddAttributes(entry, &IKXPluginRegistryEntry::AddProperty, attributes.properties);
    entry->Commit();
}

HMODULE ModuleOfThisCode() noexcept
{
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ModuleOfThisCode), &module);
    return module;
}

} // namespace

HRESULT UpdatePluginRegistryEntries(const CLSID& clsid, const GUID* categories, const PluginAttributeLists& attributes,
                                    BOOL install) noexcept
{
    ComPtr<IKXPluginRegistry> registry;
    // Uninstalling without the registry fails as installing does: an installer
    // may rely on the failure, so the plug-in is uninstalled before the host.
    RETURN_IF_FAILED(::CoCreateInstance(CLSID_KXPluginRegistry, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&registry)));
    return kx::GuardedCall([&]() -> HRESULT {
        for (const GUID* category = categories; !::IsEqualGUID(*category, GUID_NULL); ++category) {
            if (!install) {
                registry->RemoveEntry(clsid, *category);
                continue;
            }
            ComPtr<IKXPluginRegistryEntry> entry;
            if (FAILED(registry->CreateEntry(clsid, *category, &entry)) || !entry) continue;
            FillAndCommit(entry.Get(), attributes);
        }
        return S_OK;
    });
}

std::wstring FormatFileVersion(const VS_FIXEDFILEINFO& info)
{
    wchar_t text[100] = {};
    std::swprintf(text, ARRAYSIZE(text), L"%d.%d.%d.%d", HIWORD(info.dwFileVersionMS), LOWORD(info.dwFileVersionMS),
                  HIWORD(info.dwFileVersionLS), LOWORD(info.dwFileVersionLS));
    return text;
}

kx::UniqueBstr ReadModuleFileVersion()
{
    std::wstring path;
    if (FAILED(kx::GetModulePath(ModuleOfThisCode(), path))) return {};
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return {};
    std::vector<BYTE> data(size);
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return {};
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    if (!::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &infoSize) || info == nullptr ||
        infoSize < sizeof(VS_FIXEDFILEINFO)) {
        return {};
    }
    return kx::CopyToBstrOrThrow(FormatFileVersion(*info).c_str());
}
