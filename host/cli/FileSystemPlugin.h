// Finds the file-system search plug-in as an engine does: through the plug-in
// registry's entries of the search plug-in category.
#pragma once
#include <windows.h>
#include <string>
#include "KXSearchQuery.h"

// The source of the first registered search plug-in that keeps a folder list;
// on failure error says what is wrong and how to fix it (the HRESULT is not in it).
HRESULT CreateFileSystemSource(IKXSearchQuerySource** source, std::wstring* error) noexcept;
