# SQLite built for i686 Windows by scripts/bootstrap-sqlite into
# build/third-party/sqlite (a static library and sqlite3.h):
#   Sqlite::SqliteI686   imported static library
# Not found while it is missing: kxsearch's first use answers before SQLite is
# built (scripts/kxsearch builds it meanwhile and configures again once it is
# there); a build without it keeps no metadata cache.
include(KXLaterLibrary)
kx_find_later_library(sqlite Sqlite::SqliteI686 LIBRARY lib/libsqlite3.a INCLUDES include)
