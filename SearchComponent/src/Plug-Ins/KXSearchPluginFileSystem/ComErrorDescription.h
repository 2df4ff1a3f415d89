// Readable descriptions of the system's own failure codes.
#pragma once
#include <windows.h>
#include <map>
#include <string>

// Looks up the description of a failure code; not a COM interface.
class IComErrorDescription
{
public:
    virtual ~IComErrorDescription() = default;
    // A copy of the description stored for exactly hr, or an empty string.
    virtual std::wstring GetDescription(HRESULT hr) const = 0;
};

class CComErrorDescriptionContainer : public IComErrorDescription
{
public:
    ~CComErrorDescriptionContainer() override = default;
    std::wstring GetDescription(HRESULT hr) const override;

protected:
    std::map<HRESULT, std::wstring> m_descriptions;
};

// The descriptions of the codes 0x80040001 to 0x80040006 and 0x8004FFFF.
class CDefaultComErrorDescriptionContainer : public CComErrorDescriptionContainer
{
public:
    CDefaultComErrorDescriptionContainer();
    ~CDefaultComErrorDescriptionContainer() override = default;
};

// The module's container, filled while the module loads and read-only afterwards.
extern const CDefaultComErrorDescriptionContainer g_defaultComErrorDescriptions;
