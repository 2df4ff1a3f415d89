// Reads registry keys for assertions: which subkeys and string values a key
// holds, and a test key of its own that is removed with everything in it.
#pragma once
#include <windows.h>
#include <map>
#include <set>
#include <string>
#include "support/UniqueResource.h"

namespace kx::test {

inline bool KeyExists(HKEY root, const std::wstring& path)
{
    kx::UniqueHKey key;
    return ::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.Receive()) == ERROR_SUCCESS;
}

inline std::set<std::wstring> SubkeyNames(HKEY root, const std::wstring& path)
{
    std::set<std::wstring> names;
    kx::UniqueHKey key;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) return names;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256] = {};
        DWORD length = ARRAYSIZE(name);
        if (::RegEnumKeyExW(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.insert(name);
    }
    return names;
}

// Every value of the key by name ("" is the default value); non-string values read as "<type N>".
inline std::map<std::wstring, std::wstring> StringValues(HKEY root, const std::wstring& path)
{
    std::map<std::wstring, std::wstring> values;
    kx::UniqueHKey key;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) return values;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256] = {};
        DWORD nameLength = ARRAYSIZE(name);
        wchar_t data[2048] = {};
        DWORD dataSize = sizeof(data) - sizeof(wchar_t);
        DWORD type = 0;
        if (::RegEnumValueW(key.Get(), index, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data),
                            &dataSize) != ERROR_SUCCESS) {
            break;
        }
        values[name] = type == REG_SZ ? std::wstring(data) : L"<type " + std::to_wstring(type) + L">";
    }
    return values;
}

// HKEY_CURRENT_USER\Software\KXSearchTests\<name>-<process id>, gone again after the test. The shared
// parent stays: deleting it when it looks empty races a test program that is creating its own key in it.
class TestRegistryKey
{
public:
    explicit TestRegistryKey(const std::wstring& name)
        : m_path(L"Software\\KXSearchTests\\" + name + L"-" + std::to_wstring(::GetCurrentProcessId()))
    {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
    }
    ~TestRegistryKey() { ::RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str()); }
    TestRegistryKey(const TestRegistryKey&) = delete;
    TestRegistryKey& operator=(const TestRegistryKey&) = delete;

    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

} // namespace kx::test
