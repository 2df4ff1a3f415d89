// The plug-in registry entry of a plug-in class: made by DllInstall(TRUE),
// removed by DllInstall(FALSE).
#pragma once
#include <windows.h>
#include <map>
#include <string>
#include "support/UniqueResource.h"

// Pairs of 32-bit values offered with the entry, in key order.
using PluginAttributeList = std::map<long, long>;

struct PluginAttributeLists
{
    const PluginAttributeList& capabilities;
    const PluginAttributeList& requirements;
    const PluginAttributeList& properties;
};

// For every category up to GUID_NULL: installing creates and commits an entry
// (a category whose entry cannot be created is skipped, the setters' results
// are ignored); uninstalling removes it. Fails only when the registry
// component cannot be created, installing or uninstalling alike (its class
// not registered included), or with E_OUTOFMEMORY when a text of the entry
// cannot be allocated (that entry is then not committed).
HRESULT UpdatePluginRegistryEntries(const CLSID& clsid, const GUID* categories, const PluginAttributeLists& attributes,
                                    BOOL install) noexcept;

// "major.minor.build.revision", each part an unsigned 16-bit number.
std::wstring FormatFileVersion(const VS_FIXEDFILEINFO& info);

// The file version of the binary that holds this code; null when it has no
// readable version resource. Throws kx::ComException(E_OUTOFMEMORY).
kx::UniqueBstr ReadModuleFileVersion();
