// Resource ids and the maker's texts, shared by the resource script and the code.
#pragma once

#define IDS_PROJNAME 100
#define IDR_KXSEARCHPLUGINFILESYSTEM 101
#define IDR_KXSEARCHPLUGINFILESYSTEMSOURCE 102

// 8-bit texts: the plug-in registry entry converts them with the thread's ANSI code page.
#define KX_COMPANY_NAME "KX Search Project"
#define KX_COPYRIGHT "Copyright (C) 2026 KX Search Project"
#define KX_FILE_DESCRIPTION "KXSearch file system search plug-in"
