#include "RegistryJournal.h"
#include "../ComException.h"
#include "../HResult.h"
#include "../RegistryCalls.h"

namespace kx {

namespace {

constexpr REGSAM kKeyAccess = KEY_READ | KEY_WRITE | DELETE;

// existed is false (and value untouched) when the key has no such value.
HRESULT ReadValue(HKEY key, const std::wstring& name, SavedRegistryValue& value, bool& existed)
{
    existed = false;
    for (;;) {
        DWORD size = static_cast<DWORD>(value.data.size());
        const LONG error = ::RegQueryValueExW(key, name.c_str(), nullptr, &value.type,
                                              value.data.empty() ? nullptr : value.data.data(), &size);
        if (IsMissing(error)) return S_OK;
        // The first call only asks for the size; a value that grew in between is read again.
        if ((error == ERROR_SUCCESS && value.data.empty() && size != 0) || error == ERROR_MORE_DATA) {
            value.data.resize(size);
            continue;
        }
        RETURN_IF_FAILED(FromWin32(error));
        value.data.resize(size);
        existed = true;
        return S_OK;
    }
}

HRESULT SaveKey(HKEY key, SavedRegistryKey& saved)
{
    DWORD subkeyCount = 0;
    DWORD longestSubkey = 0;
    DWORD valueCount = 0;
    DWORD longestValueName = 0;
    RETURN_IF_FAILED(FromWin32(::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeyCount, &longestSubkey, nullptr,
                                                  &valueCount, &longestValueName, nullptr, nullptr, nullptr)));
    std::wstring name(longestValueName + 1, L'\0');
    for (DWORD index = 0; index < valueCount; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        RETURN_IF_FAILED(FromWin32(::RegEnumValueW(key, index, &name[0], &length, nullptr, nullptr, nullptr, nullptr)));
        SavedRegistryValue value;
        value.name.assign(name.c_str(), length);
        bool existed = false;
        RETURN_IF_FAILED(ReadValue(key, value.name, value, existed));
        if (existed) saved.values.push_back(std::move(value));
    }
    name.assign(longestSubkey + 1, L'\0');
    for (DWORD index = 0; index < subkeyCount; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        RETURN_IF_FAILED(FromWin32(::RegEnumKeyExW(key, index, &name[0], &length, nullptr, nullptr, nullptr, nullptr)));
        SavedRegistryKey subkey;
        subkey.name.assign(name.c_str(), length);
        UniqueHKey handle;
        RETURN_IF_FAILED(FromWin32(::RegOpenKeyExW(key, subkey.name.c_str(), 0, KEY_READ, handle.Receive())));
        RETURN_IF_FAILED(SaveKey(handle.Get(), subkey));
        saved.subkeys.push_back(std::move(subkey));
    }
    return S_OK;
}

void SetValue(HKEY key, const SavedRegistryValue& value) noexcept
{
    ::RegSetValueExW(key, value.name.c_str(), 0, value.type, value.data.data(), static_cast<DWORD>(value.data.size()));
}

void RestoreKey(const RegistryLocation& location, const SavedRegistryKey& saved)
{
    UniqueHKey key;
    if (::RegCreateKeyExW(location.root, location.path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.Receive(),
                          nullptr) != ERROR_SUCCESS) {
        return;
    }
    for (const SavedRegistryValue& value : saved.values) SetValue(key.Get(), value);
    for (const SavedRegistryKey& subkey : saved.subkeys) RestoreKey(location.Child(subkey.name), subkey);
}

} // namespace

// Each step is made room for before its write, so a write that happened is always recorded.
HRESULT RegistryJournal::CreateKey(const RegistryLocation& location, UniqueHKey& key) noexcept
{
    return GuardedCall([&]() -> HRESULT {
        Step step(StepKind::CreatedKey, location);
        m_steps.reserve(m_steps.size() + 1);
        DWORD disposition = 0;
        RETURN_IF_FAILED(FromWin32(::RegCreateKeyExW(location.root, location.path.c_str(), 0, nullptr, 0, kKeyAccess,
                                                     nullptr, key.Receive(), &disposition)));
        if (disposition == REG_CREATED_NEW_KEY) m_steps.push_back(std::move(step));
        return S_OK;
    });
}

HRESULT RegistryJournal::SetString(const RegistryLocation& location, HKEY key, const std::wstring& name,
                                   const std::wstring& data) noexcept
{
    return GuardedCall([&]() -> HRESULT {
        Step step(StepKind::SetValue, location);
        step.value.name = name;
        RETURN_IF_FAILED(ReadValue(key, name, step.value, step.existed));
        m_steps.reserve(m_steps.size() + 1);
        RETURN_IF_FAILED(SetStringValue(key, name.c_str(), data));
        m_steps.push_back(std::move(step));
        return S_OK;
    });
}

HRESULT RegistryJournal::DeleteTree(const RegistryLocation& location) noexcept
{
    return GuardedCall([&]() -> HRESULT {
        Step step(StepKind::DeletedTree, location);
        UniqueHKey key;
        const LONG opened = ::RegOpenKeyExW(location.root, location.path.c_str(), 0, KEY_READ, key.Receive());
        if (IsMissing(opened)) return S_OK;
        RETURN_IF_FAILED(FromWin32(opened));
        RETURN_IF_FAILED(SaveKey(key.Get(), step.tree));
        key.Reset();
        m_steps.reserve(m_steps.size() + 1);
        // A deletion that stops half-way is recorded too: restoring writes over what is left.
        const LONG error = ::RegDeleteTreeW(location.root, location.path.c_str());
        m_steps.push_back(std::move(step));
        return error == ERROR_SUCCESS || IsMissing(error) ? S_OK : FromWin32(error);
    });
}

void RegistryJournal::Undo() noexcept
{
    for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step) Revert(*step);
    m_steps.clear();
}

// Best effort: one step that cannot be reverted does not keep the others from it.
void RegistryJournal::Revert(const Step& step) noexcept
{
    const RegistryLocation& location = step.location;
    (void)GuardedCall([&]() -> HRESULT {
        switch (step.kind) {
        case StepKind::CreatedKey: ::RegDeleteTreeW(location.root, location.path.c_str()); return S_OK;
        case StepKind::SetValue: {
            UniqueHKey key;
            if (::RegOpenKeyExW(location.root, location.path.c_str(), 0, KEY_SET_VALUE, key.Receive()) !=
                ERROR_SUCCESS) {
                return S_OK;
            }
            if (step.existed) SetValue(key.Get(), step.value);
            else ::RegDeleteValueW(key.Get(), step.value.name.c_str());
            return S_OK;
        }
        case StepKind::DeletedTree: RestoreKey(location, step.tree); return S_OK;
        }
        return S_OK;
    });
}

} // namespace kx
