#include "ComErrorDescription.h"

std::wstring CComErrorDescriptionContainer::GetDescription(HRESULT hr) const
{
    const auto found = m_descriptions.find(hr);
    if (found == m_descriptions.end()) return std::wstring();
    return found->second;
}

CDefaultComErrorDescriptionContainer::CDefaultComErrorDescriptionContainer()
{
    static const struct
    {
        HRESULT hr;
        const wchar_t* description;
    } kTable[] = {
        {static_cast<HRESULT>(0x80040001), L"KX: Element was not found."},
        {static_cast<HRESULT>(0x80040002), L"KX: Specified element does already exist."},
        {static_cast<HRESULT>(0x80040003), L"KX: Cannot seek in stream!"},
        {static_cast<HRESULT>(0x80040004), L"KX: Operation timed out."},
        {static_cast<HRESULT>(0x80040005), L"KX: Container is empty, so no item can be fetched."},
        {static_cast<HRESULT>(0x80040006), L"KX: The value is out of range."},
        {static_cast<HRESULT>(0x8004FFFF), L"KX: Catastraphic Failure - you better reboot your computer ;)"},
    };
    for (const auto& row : kTable) m_descriptions[row.hr] = row.description;
}

const CDefaultComErrorDescriptionContainer g_defaultComErrorDescriptions;
