#include <gtest/gtest.h>
#include <string>
#include "support/com/Registrar.h"
#include "tests/common/RegistryReader.h"

using kx::test::KeyExists;
using kx::test::StringValues;
using kx::test::SubkeyNames;

namespace {

const wchar_t* const kScript =
    L"HKCU\r\n"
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
    CRegistrar registrar;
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
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyW(HKEY_CURRENT_USER, (Kept() + L"\\Plain\\Foreign").c_str(),
                                             foreign.Receive()));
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
    };
    for (const auto& c : cases) {
        const std::wstring script = std::wstring(L"HKCU { '%BASE%' { Made } }\r\n") + c.brokenPart;
        EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_BAD_FORMAT), registrar.StringRegister(script.c_str())) << c.what;
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key.Path())) << c.what;
    }
}

} // namespace
