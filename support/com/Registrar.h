// The registry-script processor: registration is data (REGISTRY resources in
// the module), applied and undone by one reader of the script language:
//
//   HKCR
//   {
//       NoRemove CLSID                      kept by unregistration
//       {
//           ForceRemove {...} = s 'Name'    deleted with its subtree before writing
//           {
//               InprocServer32 = s '%MODULE%'
//               val AppID = s '%APPID%'
//           }
//       }
//   }
//
// %NAME% is replaced before the script is read (%% is a literal percent
// sign); inside single quotes '' stands for one apostrophe. A script is read
// whole before anything is written: one that does not parse, or that names a
// key with an empty name or a backslash, writes nothing.
//
// The register calls of one registrar are one registration: when one of them
// fails, every write of this and the earlier register calls is undone (keys
// created are deleted, values set get their old content back, trees that
// ForceRemove deleted are written back), so the registry holds all of it or
// none of it.
#pragma once
#include <windows.h>
#include <string>
#include <utility>
#include <vector>
#include "RegistryJournal.h"

// What a module's AddCommonRGSReplacements adds replacements to.
struct IRegistrarBase
{
    virtual HRESULT AddReplacement(const wchar_t* key, const wchar_t* item) noexcept = 0;

protected:
    ~IRegistrarBase() = default;
};

class Registrar final : public IRegistrarBase
{
public:
    HRESULT AddReplacement(const wchar_t* key, const wchar_t* item) noexcept override;

    // The script is 8-bit text in the resource, read with the thread's ANSI code page.
    HRESULT ResourceRegister(HMODULE module, UINT resourceId, const wchar_t* type) noexcept;
    HRESULT ResourceUnregister(HMODULE module, UINT resourceId, const wchar_t* type) noexcept;
    HRESULT StringRegister(const wchar_t* script) noexcept;
    HRESULT StringUnregister(const wchar_t* script) noexcept;

private:
    HRESULT ProcessResource(HMODULE module, UINT resourceId, const wchar_t* type, bool doRegister) noexcept;
    HRESULT ProcessScript(const wchar_t* script, bool doRegister) noexcept;
    HRESULT UndoneOnFailure(HRESULT hr) noexcept;

    std::vector<std::pair<std::wstring, std::wstring>> m_replacements;
    kx::RegistryJournal m_journal;
};

namespace kx {

// Sets the calling thread's locale for one scope and restores the old one on every path.
class [[nodiscard]] ScopedThreadLocale
{
public:
    explicit ScopedThreadLocale(LCID locale) noexcept : m_saved(::GetThreadLocale()) { ::SetThreadLocale(locale); }
    ~ScopedThreadLocale() { ::SetThreadLocale(m_saved); }
    ScopedThreadLocale(const ScopedThreadLocale&) = delete;
    ScopedThreadLocale& operator=(const ScopedThreadLocale&) = delete;

private:
    LCID m_saved;
};

// The text with every apostrophe doubled, for a quoted script string.
std::wstring DoubleApostrophes(const std::wstring& text);

} // namespace kx
