#include "PluginRegistryStore.h"
#include <cstring>
#include "support/ComException.h"
#include "support/HResult.h"
#include "support/RegistryCalls.h"
#include "support/UniqueResource.h"

namespace {

using kx::FromWin32;
using kx::IsMissing;

// The entry's values, each named once for writing and reading.
const struct
{
    const wchar_t* name;
    std::optional<std::wstring> PluginEntryData::*member;
} kTextValues[] = {
    {L"LibraryName", &PluginEntryData::libraryName},
    {L"Company", &PluginEntryData::company},
    {L"Copyright", &PluginEntryData::copyright},
    {L"Version", &PluginEntryData::version},
};
const wchar_t* const kListValueNames[kPluginAttributeListCount] = {L"Capabilities", L"Requirements", L"Properties"};

std::wstring GuidText(const GUID& guid)
{
    wchar_t text[40] = {};
    ::StringFromGUID2(guid, text, ARRAYSIZE(text));
    return text;
}

HRESULT WriteText(HKEY key, const wchar_t* name, const std::optional<std::wstring>& text) noexcept
{
    if (!text) return S_OK;
    return kx::SetStringValue(key, name, *text);
}

HRESULT WriteList(HKEY key, const wchar_t* name, const std::map<long, long>& list)
{
    if (list.empty()) return S_OK;
    std::vector<LONG> pairs;
    for (const auto& [first, second] : list) {
        pairs.push_back(first);
        pairs.push_back(second);
    }
    return FromWin32(::RegSetValueExW(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(pairs.data()),
                                      static_cast<DWORD>(pairs.size() * sizeof(LONG))));
}

// Reads a value of the expected type; an absent value leaves data empty.
HRESULT ReadRaw(HKEY key, const wchar_t* name, DWORD expectedType, std::vector<BYTE>& data, bool& present)
{
    present = false;
    DWORD type = 0;
    DWORD size = 0;
    LONG error = ::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    if (IsMissing(error)) return S_OK;
    RETURN_IF_FAILED(FromWin32(error));
    RETURN_HR_IF(HRESULT_FROM_WIN32(ERROR_INVALID_DATATYPE), type != expectedType);
    data.resize(size);
    error = ::RegQueryValueExW(key, name, nullptr, &type, data.data(), &size);
    RETURN_IF_FAILED(FromWin32(error));
    data.resize(size);
    present = true;
    return S_OK;
}

HRESULT ReadText(HKEY key, const wchar_t* name, std::optional<std::wstring>& text)
{
    std::vector<BYTE> data;
    bool present = false;
    RETURN_IF_FAILED(ReadRaw(key, name, REG_SZ, data, present));
    if (!present) return S_OK;
    std::wstring value(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0') value.pop_back();
    text = std::move(value);
    return S_OK;
}

HRESULT ReadList(HKEY key, const wchar_t* name, std::map<long, long>& list)
{
    std::vector<BYTE> data;
    bool present = false;
    RETURN_IF_FAILED(ReadRaw(key, name, REG_BINARY, data, present));
    const size_t pairSize = 2 * sizeof(LONG);
    RETURN_HR_IF(HRESULT_FROM_WIN32(ERROR_INVALID_DATA), data.size() % pairSize != 0);
    for (size_t offset = 0; offset < data.size(); offset += pairSize) {
        LONG pair[2];
        std::memcpy(pair, data.data() + offset, pairSize);
        list[pair[0]] = pair[1];
    }
    return S_OK;
}

} // namespace

std::wstring PluginRegistryStore::CategoryPath(const GUID& category) const
{
    return m_path + L"\\" + GuidText(category);
}

std::wstring PluginRegistryStore::EntryPath(const CLSID& classId, const GUID& category) const
{
    return CategoryPath(category) + L"\\" + GuidText(classId);
}

HRESULT PluginRegistryStore::Write(const PluginEntryData& entry) const noexcept
{
    return kx::GuardedCall([&]() -> HRESULT {
        const std::wstring path = EntryPath(entry.classId, entry.category);
        RETURN_IF_FAILED(Remove(entry.classId, entry.category));
        kx::UniqueHKey key;
        RETURN_IF_FAILED(FromWin32(
            ::RegCreateKeyExW(m_root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.Receive(), nullptr)));
        for (const auto& value : kTextValues) RETURN_IF_FAILED(WriteText(key.Get(), value.name, entry.*value.member));
        for (long list = 0; list < kPluginAttributeListCount; ++list) {
            RETURN_IF_FAILED(WriteList(key.Get(), kListValueNames[list], entry.attributes[list]));
        }
        return S_OK;
    });
}

HRESULT PluginRegistryStore::Read(const CLSID& classId, const GUID& category, PluginEntryData& entry) const noexcept
{
    return kx::GuardedCall([&]() -> HRESULT {
        kx::UniqueHKey key;
        const LONG opened = ::RegOpenKeyExW(m_root, EntryPath(classId, category).c_str(), 0, KEY_READ, key.Receive());
        RETURN_HR_IF(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), IsMissing(opened));
        RETURN_IF_FAILED(FromWin32(opened));
        PluginEntryData read;
        read.classId = classId;
        read.category = category;
        for (const auto& value : kTextValues) RETURN_IF_FAILED(ReadText(key.Get(), value.name, read.*value.member));
        for (long list = 0; list < kPluginAttributeListCount; ++list) {
            RETURN_IF_FAILED(ReadList(key.Get(), kListValueNames[list], read.attributes[list]));
        }
        entry = std::move(read);
        return S_OK;
    });
}

HRESULT PluginRegistryStore::Remove(const CLSID& classId, const GUID& category) const noexcept
{
    return kx::GuardedCall([&]() -> HRESULT {
        const LONG error = ::RegDeleteTreeW(m_root, EntryPath(classId, category).c_str());
        if (!IsMissing(error)) RETURN_IF_FAILED(FromWin32(error));
        // The category key goes with its last entry; while others remain this fails and changes nothing.
        ::RegDeleteKeyW(m_root, CategoryPath(category).c_str());
        return S_OK;
    });
}

HRESULT PluginRegistryStore::ListClassIds(const GUID& category, std::vector<CLSID>& classIds) const noexcept
{
    return kx::GuardedCall([&]() -> HRESULT {
        classIds.clear();
        kx::UniqueHKey key;
        const LONG opened = ::RegOpenKeyExW(m_root, CategoryPath(category).c_str(), 0, KEY_READ, key.Receive());
        if (IsMissing(opened)) return S_OK;
        RETURN_IF_FAILED(FromWin32(opened));
        for (DWORD index = 0;; ++index) {
            wchar_t name[64] = {};
            DWORD length = ARRAYSIZE(name);
            const LONG error = ::RegEnumKeyExW(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (error == ERROR_NO_MORE_ITEMS) return S_OK;
            // A key of someone else's that is no class id is not an entry.
            if (error == ERROR_MORE_DATA) continue;
            RETURN_IF_FAILED(FromWin32(error));
            CLSID classId{};
            if (SUCCEEDED(::CLSIDFromString(name, &classId))) classIds.push_back(classId);
        }
    });
}
