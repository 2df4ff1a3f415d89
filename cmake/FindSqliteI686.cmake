# SQLite built for i686 Windows by scripts/bootstrap-sqlite into
# build/third-party/sqlite (a static library and sqlite3.h):
#   Sqlite::SqliteI686   imported static library
# Not found while it is missing: kxsearch's first use answers before SQLite is
# built (scripts/kxsearch builds it meanwhile and configures again once it is
# there); a build without it keeps no metadata cache.
set(_kx_sqlite_root ${PROJECT_SOURCE_DIR}/build/third-party/sqlite)
if(NOT EXISTS ${_kx_sqlite_root}/.complete)
  set(SqliteI686_FOUND FALSE)
  return()
endif()
set(SqliteI686_FOUND TRUE)
if(NOT TARGET Sqlite::SqliteI686)
  add_library(Sqlite::SqliteI686 STATIC IMPORTED GLOBAL)
  set_target_properties(Sqlite::SqliteI686 PROPERTIES
    IMPORTED_LOCATION ${_kx_sqlite_root}/lib/libsqlite3.a
    INTERFACE_INCLUDE_DIRECTORIES ${_kx_sqlite_root}/include)
endif()
