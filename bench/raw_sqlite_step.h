#pragma once
// The floor of the benchmarks that read through the data layer: a database
// file opened as our engine opens it, and every row of a prepared statement
// stepped with the raw sqlite3 C API, each column read with its natural
// accessor.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

#include "platform/adodb/sqlite_engine.h"

// The file opened as the embedded engine opens it: read and write, without
// the library's mutex (each connection is used by one thread), foreign keys
// on and the program's functions and collation registered. Null when it
// cannot be opened.
inline sqlite3* OpenAsOurEngine(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
          SQLITE_OK ||
      sqlite3_exec(db, "PRAGMA foreign_keys = ON;", nullptr, nullptr, nullptr) != SQLITE_OK ||
      adodb::RegisterSqliteFunctions(db) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  return db;
}

// Every row of `st`, each column read; returns the number of rows.
inline long StepEveryRow(sqlite3_stmt* st) {
  long rows = 0;
  const int columns = sqlite3_column_count(st);
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int i = 0; i < columns; ++i) {
      switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER:
          benchmark::DoNotOptimize(sqlite3_column_int64(st, i));
          break;
        case SQLITE_FLOAT:
          benchmark::DoNotOptimize(sqlite3_column_double(st, i));
          break;
        case SQLITE_TEXT:
          benchmark::DoNotOptimize(sqlite3_column_text(st, i));
          break;
        default:
          break;
      }
    }
    ++rows;
  }
  return rows;
}

// `sql` prepared on `db` and every row stepped (StepEveryRow); -1, after
// telling `state`, when it cannot be prepared.
inline long StepSql(benchmark::State& state, sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    state.SkipWithError(sqlite3_errmsg(db));
    return -1;
  }
  const long rows = StepEveryRow(st);
  sqlite3_finalize(st);
  return rows;
}
