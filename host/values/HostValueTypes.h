// The host's value types: one name and one code each, in code order.
#pragma once
#include <windows.h>

enum HostValueTypeCode : long
{
    HostValueString = 0,
    HostValueLong = 1,
    HostValueBoolean = 2,
    HostValueInt64 = 3,
    HostValueLongPair = 4,
    HostValueDouble = 5,
    HostValueMultiLangString = 6,
    HostValueDateTime = 7,
    HostValueStringList = 8,
    HostValueDimension = 9,
    HostValueBytes = 10,
};

constexpr long HostValueTypeCount = 11;

// The code of a type name (exact, case-sensitive), or -1 when the name is unknown or null.
long FindHostValueTypeCode(const wchar_t* typeName) noexcept;

// The type name of a code, or null for a code outside the table.
const wchar_t* HostValueTypeName(long code) noexcept;
