// Where the plug-in registry keeps its entries: one registry key per entry,
//   <root>\<path>\{category}\{class id}
// with the string values LibraryName, Company, Copyright and Version (absent
// when not set) and the attribute lists Capabilities, Requirements and
// Properties as binary arrays of 32-bit (key, value) pairs, in key order.
#pragma once
#include <windows.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

enum class PluginAttributeListKind : long
{
    Capabilities = 0,
    Requirements = 1,
    Properties = 2,
};

inline constexpr long kPluginAttributeListCount = 3;

struct PluginEntryData
{
    CLSID classId{};
    GUID category{};
    std::optional<std::wstring> libraryName;
    std::optional<std::wstring> company;
    std::optional<std::wstring> copyright;
    std::optional<std::wstring> version;
    std::map<long, long> attributes[kPluginAttributeListCount];
};

class PluginRegistryStore
{
public:
    PluginRegistryStore(HKEY root, std::wstring path) : m_root(root), m_path(std::move(path)) {}

    // Replaces whatever the entry held before.
    HRESULT Write(const PluginEntryData& entry) const noexcept;
    // HRESULT_FROM_WIN32(ERROR_NOT_FOUND) when there is no such entry.
    HRESULT Read(const CLSID& classId, const GUID& category, PluginEntryData& entry) const noexcept;
    // S_OK also when there is no such entry.
    HRESULT Remove(const CLSID& classId, const GUID& category) const noexcept;
    // The class ids entered under a category (none when the category is unknown).
    HRESULT ListClassIds(const GUID& category, std::vector<CLSID>& classIds) const noexcept;

private:
    std::wstring CategoryPath(const GUID& category) const;
    std::wstring EntryPath(const CLSID& classId, const GUID& category) const;

    HKEY m_root;
    std::wstring m_path;
};
