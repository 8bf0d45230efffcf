#pragma once
// The embedded engine (SQLite) behind Connection.
#include <sqlite3.h>

#include <memory>
#include <string>

#include "platform/adodb/engine.h"

namespace adodb {

std::unique_ptr<Engine> CreateSqliteEngine();

// Registers the T-SQL functions (getdate, len, charindex, convert, datepart,
// ...) and the SQLSRV collation on `db`. Returns the first failing SQLite code
// (SQLITE_OK when all registered).
int RegisterSqliteFunctions(sqlite3* db);

// SQLSRV: compares as SQL Server's default collation does: case-insensitive,
// trailing blanks ignored, accents significant. SQLSRV_AI (accent_insensitive
// true) also takes á, é, í, ó, ú, ü, ñ and their capitals as their base letters.
int CompareSqlServer(std::string_view a, std::string_view b, bool accent_insensitive = false);

}  // namespace adodb
