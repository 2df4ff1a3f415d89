#include <gtest/gtest.h>
#include "ComErrorDescription.h"

namespace {

TEST(ComErrorDescription, DefaultContainerDescribesExactlyItsOwnCodes)
{
    const struct
    {
        HRESULT hr;
        const wchar_t* description;
    } cases[] = {
        {static_cast<HRESULT>(0x80040003), L"KX: Cannot seek in stream!"},
        {static_cast<HRESULT>(0x8004FFFF), L"KX: Catastraphic Failure - you better reboot your computer ;)"},
        {static_cast<HRESULT>(0x80040007), L""},
        {E_FAIL, L""},
        {S_OK, L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.description, g_defaultComErrorDescriptions.GetDescription(c.hr)) << std::hex << c.hr;
    }
}

TEST(ComErrorDescription, LookupsReturnIndependentCopies)
{
    const IComErrorDescription& descriptions = g_defaultComErrorDescriptions;
    const HRESULT code = static_cast<HRESULT>(0x80040001);
    std::wstring first = descriptions.GetDescription(code);
    const std::wstring second = descriptions.GetDescription(code);
    EXPECT_EQ(first, second);
    first[0] = L'?';
    EXPECT_EQ(L"KX: Element was not found.", second);
    EXPECT_EQ(L"KX: Element was not found.", descriptions.GetDescription(code));
}

} // namespace
