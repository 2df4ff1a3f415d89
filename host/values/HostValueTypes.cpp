#include "HostValueTypes.h"
#include <cwchar>

namespace {

const wchar_t* const g_typeNames[HostValueTypeCount] = {
    L"KXCF.PVT.String",   L"KXCF.PVT.Long",       L"KXCF.PVT.Boolean",
    L"KXCF.PVT.Int64",    L"KXCF.PVT.LongPair",   L"KXCF.PVT.Double",
    L"KXCF.PVT.MultiLangString", L"KXCF.PVT.DateTime", L"KXCF.PVT.StringList",
    L"KXCF.PVT.Dimension", L"KXCF.PVT.Bytes",
};

} // namespace

long FindHostValueTypeCode(const wchar_t* typeName) noexcept
{
    if (typeName == nullptr) return -1;
    for (long code = 0; code < HostValueTypeCount; ++code) {
        if (std::wcscmp(g_typeNames[code], typeName) == 0) return code;
    }
    return -1;
}

const wchar_t* HostValueTypeName(long code) noexcept
{
    if (code < 0 || code >= HostValueTypeCount) return nullptr;
    return g_typeNames[code];
}
