#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include "support/RegistryCalls.h"
#include "support/com/Registrar.h"
#include "tests/common/RegistryReader.h"

using kx::test::KeyExists;
using kx::test::StringValues;
using kx::test::SubkeyNames;

namespace {

const wchar_t* const kScript = L"HKCU\r\n"
                               L"{\r\n"
                               L"\tNoRemove '%BASE%'\r\n"
                               L"\t{\r\n"
                               L"\t\tNoRemove Kept\r\n"
                               L"\t\t{\r\n"
                               L"\t\t\tForceRemove {c0571e5b-f4a5-46d8-90eb-85a3d3c0b8a2} = s 'It''s forced'\r\n"
                               L"\t\t\t{\r\n"
                               L"\t\t\t\tInner = s '%MODULE%'\r\n"
                               L"\t\t\t\t{\r\n"
                               L"\t\t\t\t\tval ThreadingModel = s 'Free'\r\n"
                               L"\t\t\t\t}\r\n"
                               L"\t\t\t}\r\n"
                               L"\t\t\tPlain\r\n"
                               L"\t\t\t{\r\n"
                               L"\t\t\t\tval 'Two words' = s '50%% more'\r\n"
                               L"\t\t\t}\r\n"
                               L"\t\t}\r\n"
                               L"\t}\r\n"
                               L"}\r\n";

class RegistrarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, registrar.AddReplacement(L"BASE", key.Path().c_str()));
        ASSERT_EQ(S_OK, registrar.AddReplacement(L"MODULE", kx::DoubleApostrophes(kModule).c_str()));
    }
    std::wstring Kept() const { return key.Path() + L"\\Kept"; }
    std::wstring Forced() const { return Kept() + L"\\{c0571e5b-f4a5-46d8-90eb-85a3d3c0b8a2}"; }

    const std::wstring kModule = L"C:\\it's a 'path'\\plug-in.dll";
    kx::test::TestRegistryKey key{L"Registrar"};
    Registrar registrar;
};

TEST_F(RegistrarTest, RegistersQuotedTextsReplacementsAndApostrophesExactly)
{
    ASSERT_EQ(S_OK, registrar.StringRegister(kScript));

    EXPECT_EQ((std::map<std::wstring, std::wstring>{{L"", L"It's forced"}}), StringValues(HKEY_CURRENT_USER, Forced()));
    EXPECT_EQ((std::map<std::wstring, std::wstring>{{L"", kModule}, {L"ThreadingModel", L"Free"}}),
              StringValues(HKEY_CURRENT_USER, Forced() + L"\\Inner"));
    EXPECT_EQ((std::map<std::wstring, std::wstring>{{L"Two words", L"50% more"}}),
              StringValues(HKEY_CURRENT_USER, Kept() + L"\\Plain"));
}

TEST_F(RegistrarTest, ForceRemoveRewritesItsSubtreeAndUnregistrationKeepsWhatOthersOwn)
{
    ASSERT_EQ(S_OK, registrar.StringRegister(kScript));
    kx::UniqueHKey stale;
    kx::UniqueHKey foreign;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyW(HKEY_CURRENT_USER, (Forced() + L"\\Stale").c_str(), stale.Receive()));
    ASSERT_EQ(ERROR_SUCCESS,
              ::RegCreateKeyW(HKEY_CURRENT_USER, (Kept() + L"\\Plain\\Foreign").c_str(), foreign.Receive()));
    stale.Reset();
    foreign.Reset();

    ASSERT_EQ(S_OK, registrar.StringRegister(kScript));
    EXPECT_EQ(std::set<std::wstring>{L"Inner"}, SubkeyNames(HKEY_CURRENT_USER, Forced()));

    ASSERT_EQ(S_OK, registrar.StringUnregister(kScript));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, Forced()));
    // A plain key with someone else's subkey stays, without the values of ours.
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, Kept() + L"\\Plain\\Foreign"));
    EXPECT_TRUE(StringValues(HKEY_CURRENT_USER, Kept() + L"\\Plain").empty());

    ASSERT_EQ(ERROR_SUCCESS, ::RegDeleteKeyW(HKEY_CURRENT_USER, (Kept() + L"\\Plain\\Foreign").c_str()));
    ASSERT_EQ(S_OK, registrar.StringUnregister(kScript));
    EXPECT_TRUE(SubkeyNames(HKEY_CURRENT_USER, Kept()).empty());
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, Kept()));
}

TEST_F(RegistrarTest, MalformedScriptsAreRefusedBeforeAnythingIsWritten)
{
    const struct
    {
        const wchar_t* what;
        const wchar_t* brokenPart;
    } cases[] = {
        {L"unknown replacement", L"HKCU { '%NOPE%' }"},
        {L"unterminated quote", L"HKCU { 'abc }"},
        {L"missing closing brace", L"HKCU { Key {"},
        {L"unknown root", L"HKXX { Key }"},
        {L"value type other than s", L"HKCU { Key { val X = d '1' } }"},
        {L"value without data", L"HKCU { Key = s }"},
        // Braces end a name: one brace too many, not a key named "}}".
        {L"closing braces right after a quoted name", L"HKCU { '%BASE%' { Parent { 'Child'}} } } }"},
        {L"unterminated braced name", L"HKCU { '%BASE%' { {c0571e5b Key } }"},
        // An empty name would open the parent itself: ForceRemove would empty it.
        {L"empty key name", L"HKCU { '%BASE%' { '' } }"},
        {L"ForceRemove of an empty name", L"HKCU { '%BASE%' { ForceRemove '' } }"},
        {L"ForceRemove of a replacement that is empty", L"HKCU { '%BASE%' { ForceRemove '%EMPTY%' } }"},
        {L"key path with an empty level", L"HKCU { '%BASE%' { ForceRemove '%EMPTY%\\' } }"},
        {L"key path with an empty level inside", L"HKCU { '%BASE%' { ForceRemove 'Kept\\\\Inner' } }"},
    };
    ASSERT_EQ(S_OK, registrar.AddReplacement(L"EMPTY", L""));
    for (const auto& c : cases) {
        const std::wstring script = std::wstring(L"HKCU { '%BASE%' { Made } }\r\n") + c.brokenPart;
        EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_BAD_FORMAT), registrar.StringRegister(script.c_str())) << c.what;
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key.Path())) << c.what;
        EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_BAD_FORMAT), registrar.StringUnregister(script.c_str())) << c.what;
    }
}

// The whole tree below path as text: every key, and every value with its type and bytes.
std::wstring TreeText(HKEY root, const std::wstring& path)
{
    kx::UniqueHKey key;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) return L"";
    std::map<std::wstring, std::wstring> values;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256] = {};
        DWORD nameLength = ARRAYSIZE(name);
        BYTE data[1024] = {};
        DWORD size = sizeof(data);
        DWORD type = 0;
        if (::RegEnumValueW(key.Get(), index, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
        std::wstring text = std::to_wstring(type) + L":";
        for (DWORD i = 0; i < size; ++i) text += L" " + std::to_wstring(data[i]);
        values[name] = text;
    }
    std::wstring text = L"[" + path + L"]\n";
    for (const auto& [name, data] : values) text += L"  " + name + L" = " + data + L"\n";
    for (const std::wstring& subkey : SubkeyNames(root, path)) text += TreeText(root, path + L"\\" + subkey);
    return text;
}

// A registration that fails half-way (a key under a volatile key must be
// volatile too) leaves the registry as it found it, whatever it had written.
TEST_F(RegistrarTest, RegistrationThatFailsHalfWayLeavesTheRegistryAsItWas)
{
    const wchar_t* const failure = L"Volatile { Child }";
    const struct
    {
        const wchar_t* what;
        const wchar_t* earlierScript; // registered first through the same registrar, or null
        const wchar_t* failingBody;   // inside '%BASE%', before the failure
    } cases[] = {
        {L"new keys and values", nullptr, L"New = s 'n' { Deeper { val V = s 'v' } }"},
        {L"values of an existing key overwritten and added", nullptr,
         L"Existing = s 'new default' { val Text = s 'new' val Added = s 'a' }"},
        {L"a ForceRemove tree deleted and written anew", nullptr,
         L"ForceRemove Forced = s 'new' { Other { val V = s 'v' } }"},
        {L"an earlier script of the same registration", L"HKCU { '%BASE%' { ForceRemove Forced { Earlier } } }", L""},
    };
    for (const auto& c : cases) {
        kx::UniqueHKey existing;
        kx::UniqueHKey forced;
        kx::UniqueHKey forcedSub;
        kx::UniqueHKey volatileKey;
        const DWORD number = 7;
        const BYTE bytes[] = {1, 0, 2};
        ASSERT_EQ(ERROR_SUCCESS,
                  ::RegCreateKeyW(HKEY_CURRENT_USER, (key.Path() + L"\\Existing").c_str(), existing.Receive()));
        ASSERT_EQ(S_OK, kx::SetStringValue(existing.Get(), L"Text", L"old"));
        ASSERT_EQ(ERROR_SUCCESS, ::RegSetValueExW(existing.Get(), L"Number", 0, REG_DWORD,
                                                  reinterpret_cast<const BYTE*>(&number), sizeof(number)));
        ASSERT_EQ(ERROR_SUCCESS,
                  ::RegCreateKeyW(HKEY_CURRENT_USER, (key.Path() + L"\\Forced").c_str(), forced.Receive()));
        ASSERT_EQ(S_OK, kx::SetStringValue(forced.Get(), nullptr, L"old forced"));
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyW(forced.Get(), L"Sub", forcedSub.Receive()));
        ASSERT_EQ(ERROR_SUCCESS, ::RegSetValueExW(forcedSub.Get(), L"Bytes", 0, REG_BINARY, bytes, sizeof(bytes)));
        ASSERT_EQ(ERROR_SUCCESS,
                  ::RegCreateKeyExW(HKEY_CURRENT_USER, (key.Path() + L"\\Volatile").c_str(), 0, nullptr,
                                    REG_OPTION_VOLATILE, KEY_WRITE, nullptr, volatileKey.Receive(), nullptr));
        const std::wstring before = TreeText(HKEY_CURRENT_USER, key.Path());

        Registrar one;
        ASSERT_EQ(S_OK, one.AddReplacement(L"BASE", key.Path().c_str()));
        if (c.earlierScript != nullptr) {
            ASSERT_EQ(S_OK, one.StringRegister(c.earlierScript)) << c.what;
        }
        const std::wstring script = std::wstring(L"HKCU { '%BASE%' { ") + c.failingBody + L" " + failure + L" } }";
        EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_CHILD_MUST_BE_VOLATILE), one.StringRegister(script.c_str())) << c.what;
        EXPECT_EQ(before, TreeText(HKEY_CURRENT_USER, key.Path())) << c.what;
        ASSERT_EQ(ERROR_SUCCESS, ::RegDeleteTreeW(HKEY_CURRENT_USER, key.Path().c_str()));
    }
}

// A script that cannot even be read (a class's missing resource) fails the
// registration too: what the earlier scripts wrote goes again.
TEST_F(RegistrarTest, RegistrationWhoseNextScriptIsMissingLeavesTheRegistryAsItWas)
{
    ASSERT_EQ(S_OK, registrar.StringRegister(L"HKCU { '%BASE%' { Earlier = s 'e' } }"));
    ASSERT_TRUE(KeyExists(HKEY_CURRENT_USER, key.Path() + L"\\Earlier"));
    EXPECT_TRUE(FAILED(registrar.ResourceRegister(::GetModuleHandleW(nullptr), 0x7FFF, L"REGISTRY")));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key.Path() + L"\\Earlier"));
}

} // namespace
