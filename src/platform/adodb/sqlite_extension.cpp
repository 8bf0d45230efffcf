// The loadable extension of the embedded engine's functions and collations,
// so the sqlite3 shell can read every table of the program's databases (text
// columns are declared with the SQLSRV collation):
//
//   sqlite3 demo.db
//   .load /usr/local/lib/utbovrix/utbovrix_sqlite
//
// It registers exactly what the engine registers on every connection it opens
// (the same routine), and writes nothing to the database it is loaded into.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "platform/adodb/sqlite_engine.h"

extern "C" int sqlite3_extension_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  const int rc = adodb::RegisterSqliteFunctions(db);
  if (rc != SQLITE_OK && error != nullptr) {
    *error = sqlite3_mprintf("no se pudieron registrar las funciones de utbovrix: %s",
                             sqlite3_errstr(rc));
  }
  return rc;
}
