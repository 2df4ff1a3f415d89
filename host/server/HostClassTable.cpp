#include "HostClassTable.h"
#include "KXValues.h"
#include "KXSearchSyntax.h"
#include "KXSearchQuery.h"
#include "KXDataServices.h"
#include "KXTraceLogger.h"
#include "KXPluginRegistry.h"

// Each component's creation function (no outer object, any interface it answers).
// Add one declaration and one row per component.

const HostClassEntry* GetHostClassTable() noexcept
{
    static const HostClassEntry table[] = {
        {nullptr, nullptr, nullptr},
    };
    return table;
}
