#include "Registrar.h"
#include <cwchar>
#include "../ComException.h"
#include "../HResult.h"
#include "../RegistryCalls.h"
#include "../UniqueResource.h"

namespace {

// A script that cannot be read is refused before anything is written.
HRESULT BadScript() noexcept
{
    return HRESULT_FROM_WIN32(ERROR_BAD_FORMAT);
}

using kx::FromWin32;
using kx::IsMissing;

bool SameWord(const std::wstring& a, const wchar_t* b) noexcept
{
    return ::_wcsicmp(a.c_str(), b) == 0;
}

enum class TokenKind
{
    Word,
    Quoted,
    OpenBrace,
    CloseBrace,
    Equals,
    End,
};

struct Token
{
    TokenKind kind;
    std::wstring text;
};

bool IsBlank(wchar_t c) noexcept
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

bool IsWordEnd(wchar_t c) noexcept
{
    return c == 0 || IsBlank(c) || c == L'{' || c == L'}';
}

HRESULT Tokenize(const std::wstring& text, std::vector<Token>& tokens)
{
    const wchar_t* p = text.c_str();
    for (;;) {
        while (IsBlank(*p)) ++p;
        if (*p == 0) break;
        if (*p == L'\'') {
            std::wstring quoted;
            for (++p;; ++p) {
                if (*p == 0) return BadScript();
                if (*p != L'\'') {
                    quoted += *p;
                    continue;
                }
                if (p[1] != L'\'') break;
                quoted += L'\'';
                ++p;
            }
            ++p;
            tokens.push_back({TokenKind::Quoted, std::move(quoted)});
            continue;
        }
        if (*p == L'}' || (*p == L'{' && IsWordEnd(p[1]))) {
            tokens.push_back({*p == L'{' ? TokenKind::OpenBrace : TokenKind::CloseBrace, std::wstring(1, *p)});
            ++p;
            continue;
        }
        // A word ends at a blank or a brace; a word that opens with a brace runs to
        // its closing brace first, so a braced class id is one word.
        const wchar_t* start = p;
        if (*p == L'{') {
            while (*p != L'}') {
                if (IsBlank(*p) || *p == 0) return BadScript();
                ++p;
            }
            ++p;
        }
        while (!IsWordEnd(*p)) ++p;
        std::wstring word(start, p);
        tokens.push_back({word == L"=" ? TokenKind::Equals : TokenKind::Word, std::move(word)});
    }
    tokens.push_back({TokenKind::End, {}});
    return S_OK;
}

enum class KeyMode
{
    Plain,
    NoRemove,
    ForceRemove,
};

struct ScriptValue
{
    std::wstring name;
    std::wstring data;
};

struct ScriptKey
{
    KeyMode mode = KeyMode::Plain;
    std::wstring name;
    bool hasDefault = false;
    std::wstring defaultValue;
    std::vector<ScriptValue> values;
    std::vector<ScriptKey> subkeys;
};

struct ScriptRoot
{
    HKEY root;
    ScriptKey body;
};

class ScriptParser
{
public:
    explicit ScriptParser(const std::vector<Token>& tokens) noexcept : m_tokens(tokens) {}

    HRESULT ParseScript(std::vector<ScriptRoot>& roots)
    {
        while (Peek().kind != TokenKind::End) {
            ScriptRoot root{};
            const Token& name = Take();
            if (name.kind != TokenKind::Word || !LookupRoot(name.text, root.root)) return BadScript();
            if (Take().kind != TokenKind::OpenBrace) return BadScript();
            RETURN_IF_FAILED(ParseBody(root.body));
            roots.push_back(std::move(root));
        }
        return S_OK;
    }

private:
    const Token& Peek() const noexcept { return m_tokens[m_next]; }
    const Token& Take() noexcept
    {
        const Token& token = m_tokens[m_next];
        if (token.kind != TokenKind::End) ++m_next;
        return token;
    }

    static bool LookupRoot(const std::wstring& name, HKEY& root) noexcept
    {
        static const struct
        {
            const wchar_t* shortName;
            const wchar_t* longName;
            HKEY key;
        } roots[] = {
            {L"HKCR", L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
            {L"HKCU", L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
            {L"HKLM", L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
            {L"HKU", L"HKEY_USERS", HKEY_USERS},
        };
        for (const auto& candidate : roots) {
            if (SameWord(name, candidate.shortName) || SameWord(name, candidate.longName)) {
                root = candidate.key;
                return true;
            }
        }
        return false;
    }

    static bool IsName(const Token& token) noexcept
    {
        return token.kind == TokenKind::Word || token.kind == TokenKind::Quoted;
    }

    // A name may be a path of several levels, but no level may be empty: an
    // empty name (or "\\") addresses the parent itself, and ForceRemove would
    // delete everything under it.
    static bool IsKeyName(const Token& token) noexcept
    {
        const std::wstring& name = token.text;
        return IsName(token) && !name.empty() && name.front() != L'\\' && name.back() != L'\\' &&
               name.find(L"\\\\") == std::wstring::npos;
    }

    // "= s 'text'" after the equals sign has been seen.
    HRESULT ParseStringData(std::wstring& data)
    {
        const Token& type = Take();
        if (type.kind != TokenKind::Word || !SameWord(type.text, L"s")) return BadScript();
        const Token& text = Take();
        if (text.kind != TokenKind::Quoted) return BadScript();
        data = text.text;
        return S_OK;
    }

    // Items up to and including the closing brace.
    HRESULT ParseBody(ScriptKey& key)
    {
        for (;;) {
            const Token& token = Take();
            if (token.kind == TokenKind::CloseBrace) return S_OK;
            if (!IsName(token)) return BadScript();
            if (token.kind == TokenKind::Word && SameWord(token.text, L"val")) {
                ScriptValue value;
                const Token& name = Take();
                if (!IsName(name) || Take().kind != TokenKind::Equals) return BadScript();
                value.name = name.text;
                RETURN_IF_FAILED(ParseStringData(value.data));
                key.values.push_back(std::move(value));
                continue;
            }
            ScriptKey subkey;
            const Token* name = &token;
            if (token.kind == TokenKind::Word && SameWord(token.text, L"NoRemove")) subkey.mode = KeyMode::NoRemove;
            if (token.kind == TokenKind::Word && SameWord(token.text, L"ForceRemove"))
                subkey.mode = KeyMode::ForceRemove;
            if (subkey.mode != KeyMode::Plain) name = &Take();
            if (!IsKeyName(*name)) return BadScript();
            subkey.name = name->text;
            if (Peek().kind == TokenKind::Equals) {
                Take();
                subkey.hasDefault = true;
                RETURN_IF_FAILED(ParseStringData(subkey.defaultValue));
            }
            if (Peek().kind == TokenKind::OpenBrace) {
                Take();
                RETURN_IF_FAILED(ParseBody(subkey));
            }
            key.subkeys.push_back(std::move(subkey));
        }
    }

    const std::vector<Token>& m_tokens;
    size_t m_next = 0;
};

constexpr REGSAM kKeyAccess = KEY_READ | KEY_WRITE | DELETE;

// Registration writes through the journal, so that a failure can be undone.
HRESULT RegisterKey(kx::RegistryJournal& journal, const kx::RegistryLocation& parent, const ScriptKey& key);

HRESULT RegisterBody(kx::RegistryJournal& journal, const kx::RegistryLocation& location, HKEY handle,
                     const ScriptKey& body)
{
    if (body.hasDefault) RETURN_IF_FAILED(journal.SetString(location, handle, std::wstring(), body.defaultValue));
    for (const ScriptValue& value : body.values) {
        RETURN_IF_FAILED(journal.SetString(location, handle, value.name, value.data));
    }
    for (const ScriptKey& subkey : body.subkeys) RETURN_IF_FAILED(RegisterKey(journal, location, subkey));
    return S_OK;
}

HRESULT RegisterKey(kx::RegistryJournal& journal, const kx::RegistryLocation& parent, const ScriptKey& key)
{
    const kx::RegistryLocation location = parent.Child(key.name);
    if (key.mode == KeyMode::ForceRemove) RETURN_IF_FAILED(journal.DeleteTree(location));
    kx::UniqueHKey handle;
    RETURN_IF_FAILED(journal.CreateKey(location, handle));
    return RegisterBody(journal, location, handle.Get(), key);
}

HRESULT DeleteTree(HKEY parent, const std::wstring& name) noexcept
{
    const LONG error = ::RegDeleteTreeW(parent, name.c_str());
    return error == ERROR_SUCCESS || IsMissing(error) ? S_OK : FromWin32(error);
}

HRESULT UnregisterKey(HKEY parent, const ScriptKey& key) noexcept;

HRESULT UnregisterBody(HKEY key, const ScriptKey& body) noexcept
{
    for (const ScriptKey& subkey : body.subkeys) RETURN_IF_FAILED(UnregisterKey(key, subkey));
    for (const ScriptValue& value : body.values) {
        const LONG error = ::RegDeleteValueW(key, value.name.c_str());
        if (error != ERROR_SUCCESS && !IsMissing(error)) return FromWin32(error);
    }
    return S_OK;
}

// A plain key goes once nothing of anyone else's is left beneath it.
HRESULT UnregisterKey(HKEY parent, const ScriptKey& key) noexcept
{
    if (key.mode == KeyMode::ForceRemove) return DeleteTree(parent, key.name);
    kx::UniqueHKey handle;
    const LONG opened = ::RegOpenKeyExW(parent, key.name.c_str(), 0, kKeyAccess, handle.Receive());
    if (IsMissing(opened)) return S_OK;
    RETURN_IF_FAILED(FromWin32(opened));
    RETURN_IF_FAILED(UnregisterBody(handle.Get(), key));
    if (key.mode == KeyMode::NoRemove) return S_OK;
    DWORD subkeys = 0;
    RETURN_IF_FAILED(FromWin32(::RegQueryInfoKeyW(handle.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                                  nullptr, nullptr, nullptr, nullptr, nullptr)));
    handle.Reset();
    if (subkeys != 0) return S_OK;
    const LONG deleted = ::RegDeleteKeyW(parent, key.name.c_str());
    return deleted == ERROR_SUCCESS || IsMissing(deleted) ? S_OK : FromWin32(deleted);
}

} // namespace

HRESULT Registrar::AddReplacement(const wchar_t* key, const wchar_t* item) noexcept
{
    RETURN_HR_IF(E_INVALIDARG, key == nullptr || item == nullptr || *key == 0);
    return kx::GuardedCall([&]() -> HRESULT {
        for (auto& replacement : m_replacements) {
            if (SameWord(replacement.first, key)) {
                replacement.second = item;
                return S_OK;
            }
        }
        m_replacements.emplace_back(key, item);
        return S_OK;
    });
}

HRESULT Registrar::ResourceRegister(HMODULE module, UINT resourceId, const wchar_t* type) noexcept
{
    return UndoneOnFailure(ProcessResource(module, resourceId, type, true));
}

HRESULT Registrar::ResourceUnregister(HMODULE module, UINT resourceId, const wchar_t* type) noexcept
{
    return ProcessResource(module, resourceId, type, false);
}

HRESULT Registrar::StringRegister(const wchar_t* script) noexcept
{
    return UndoneOnFailure(ProcessScript(script, true));
}

HRESULT Registrar::StringUnregister(const wchar_t* script) noexcept
{
    return ProcessScript(script, false);
}

HRESULT Registrar::ProcessResource(HMODULE module, UINT resourceId, const wchar_t* type, bool doRegister) noexcept
{
    RETURN_HR_IF_NULL(E_INVALIDARG, type);
    const HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(resourceId), type);
    RETURN_LAST_ERROR_IF(resource == nullptr);
    const HGLOBAL loaded = ::LoadResource(module, resource);
    RETURN_LAST_ERROR_IF(loaded == nullptr);
    const auto* bytes = static_cast<const char*>(::LockResource(loaded));
    const int size = static_cast<int>(::SizeofResource(module, resource));
    RETURN_HR_IF(BadScript(), bytes == nullptr || size == 0);
    return kx::GuardedCall([&]() -> HRESULT {
        const int length = ::MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, size, nullptr, 0);
        RETURN_LAST_ERROR_IF(length == 0);
        std::wstring script(static_cast<size_t>(length), L'\0');
        RETURN_LAST_ERROR_IF(::MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, size, &script[0], length) == 0);
        return ProcessScript(script.c_str(), doRegister);
    });
}

HRESULT Registrar::ProcessScript(const wchar_t* script, bool doRegister) noexcept
{
    RETURN_HR_IF_NULL(E_INVALIDARG, script);
    return kx::GuardedCall([&]() -> HRESULT {
        std::wstring expanded;
        for (const wchar_t* p = script; *p != 0; ++p) {
            if (*p != L'%') {
                expanded += *p;
                continue;
            }
            const wchar_t* end = std::wcschr(p + 1, L'%');
            RETURN_HR_IF(BadScript(), end == nullptr);
            const std::wstring name(p + 1, end);
            p = end;
            if (name.empty()) {
                expanded += L'%';
                continue;
            }
            bool found = false;
            for (const auto& replacement : m_replacements) {
                if (!SameWord(replacement.first, name.c_str())) continue;
                expanded += replacement.second;
                found = true;
                break;
            }
            RETURN_HR_IF(BadScript(), !found);
        }
        std::vector<Token> tokens;
        RETURN_IF_FAILED(Tokenize(expanded, tokens));
        std::vector<ScriptRoot> roots;
        RETURN_IF_FAILED(ScriptParser(tokens).ParseScript(roots));
        for (const ScriptRoot& root : roots) {
            RETURN_IF_FAILED(doRegister ? RegisterBody(m_journal, {root.root, std::wstring()}, root.root, root.body)
                                        : UnregisterBody(root.root, root.body));
        }
        return S_OK;
    });
}

// Whatever stops a registration, a script that cannot be read included, takes
// back what its earlier scripts wrote.
HRESULT Registrar::UndoneOnFailure(HRESULT hr) noexcept
{
    if (FAILED(hr)) m_journal.Undo();
    return hr;
}

namespace kx {

std::wstring DoubleApostrophes(const std::wstring& text)
{
    std::wstring doubled;
    doubled.reserve(text.size());
    for (const wchar_t c : text) {
        doubled += c;
        if (c == L'\'') doubled += L'\'';
    }
    return doubled;
}

} // namespace kx
