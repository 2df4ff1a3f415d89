/* The one place where the interface, class and category ids are defined. */
#include <windows.h>
#include <ole2.h>
#include <initguid.h>
#include "KXValues.h"
#include "KXSearchSyntax.h"
#include "KXSearchQuery.h"
#include "KXSearchPluginFileSystemSettings.h"
#include "KXDataServices.h"
#include "KXTraceLogger.h"
#include "KXPluginRegistry.h"
