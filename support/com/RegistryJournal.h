// The undo record of one registration. Every write goes through it: it notes
// each key it creates, the old content of each value it sets and a copy of
// each tree it deletes, so that a registration that fails half-way can put
// the registry back as it found it.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "../UniqueResource.h"

namespace kx {

// A key as a root and a path below it; the registry is reopened by path on undo.
struct RegistryLocation
{
    HKEY root;
    std::wstring path;

    RegistryLocation Child(const std::wstring& name) const { return {root, path.empty() ? name : path + L"\\" + name}; }
};

struct SavedRegistryValue
{
    std::wstring name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct SavedRegistryKey
{
    std::wstring name;
    std::vector<SavedRegistryValue> values;
    std::vector<SavedRegistryKey> subkeys;
};

class RegistryJournal
{
public:
    // Opens the key, creating it when it is missing; key receives it with read and write access.
    HRESULT CreateKey(const RegistryLocation& location, UniqueHKey& key) noexcept;
    // Sets a string value of a key opened by CreateKey (an empty name is the default value).
    HRESULT SetString(const RegistryLocation& location, HKEY key, const std::wstring& name,
                      const std::wstring& data) noexcept;
    // Deletes the key with everything beneath it; a missing key is no failure.
    HRESULT DeleteTree(const RegistryLocation& location) noexcept;

    // Reverts every recorded write, newest first, and forgets them.
    void Undo() noexcept;

private:
    enum class StepKind
    {
        CreatedKey,
        SetValue,
        DeletedTree,
    };
    struct Step
    {
        Step(StepKind stepKind, const RegistryLocation& stepLocation) : kind(stepKind), location(stepLocation) {}

        StepKind kind;
        RegistryLocation location;
        // SetValue: whether the value was there, and what it held.
        bool existed = false;
        SavedRegistryValue value;
        // DeletedTree: the tree as it was.
        SavedRegistryKey tree;
    };

    static void Revert(const Step& step) noexcept;

    std::vector<Step> m_steps;
};

} // namespace kx
