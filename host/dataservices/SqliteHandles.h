// The metadata cache's SQLite handles, each kind one line of
// support/UniqueResource.h's template.
#pragma once
#include <sqlite3.h>
#include "support/UniqueResource.h"

namespace kx::detail {
// A connection whose statements are all finalized closes at once.
inline void CloseSqliteDatabase(sqlite3* database) noexcept
{
    ::sqlite3_close_v2(database);
}
inline void FinalizeSqliteStatement(sqlite3_stmt* statement) noexcept
{
    ::sqlite3_finalize(statement);
}
} // namespace kx::detail

namespace kx {
using UniqueSqliteDatabase = UniqueResource<detail::NullInvalid<sqlite3*, detail::CloseSqliteDatabase>>;
using UniqueSqliteStatement = UniqueResource<detail::NullInvalid<sqlite3_stmt*, detail::FinalizeSqliteStatement>>;
} // namespace kx
