// Resource ids and the maker's texts, shared by the resource script and the code.
#pragma once

#define IDS_PROJNAME 100
#define IDR_KXSEARCHPLUGINFILESYSTEM 101
#define IDR_KXSEARCHPLUGINFILESYSTEMSOURCE 102

// The maker's texts of the plug-in registry entry, shared with the other binaries.
#include "KXVersion.h"
