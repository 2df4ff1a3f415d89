// The host's value types: the name a value is created with and the code its
// type reports. Codes follow the order of the names.
#pragma once

enum ValueTypeCode : long
{
    ValueTypeString = 0,
    ValueTypeLong = 1,
    ValueTypeBoolean = 2,
    ValueTypeInt64 = 3,
    ValueTypeLongPair = 4,
    ValueTypeDouble = 5,
    ValueTypeMultiLangString = 6,
    ValueTypeDateTime = 7,
    ValueTypeStringList = 8,
    ValueTypeDimension = 9,
    ValueTypeBytes = 10,
};

inline constexpr const wchar_t* kValueTypeNames[] = {
    L"KXCF.PVT.String",   L"KXCF.PVT.Long",     L"KXCF.PVT.Boolean",         L"KXCF.PVT.Int64",
    L"KXCF.PVT.LongPair", L"KXCF.PVT.Double",   L"KXCF.PVT.MultiLangString", L"KXCF.PVT.DateTime",
    L"KXCF.PVT.StringList", L"KXCF.PVT.Dimension", L"KXCF.PVT.Bytes",
};

// The type name for a code, or null for a code the host does not know.
inline const wchar_t* ValueTypeName(long code) noexcept
{
    constexpr long count = sizeof(kValueTypeNames) / sizeof(kValueTypeNames[0]);
    return code >= 0 && code < count ? kValueTypeNames[code] : nullptr;
}
