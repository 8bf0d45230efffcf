#pragma once
// The floor of the benchmarks that read through the data layer: every row of
// a prepared statement stepped with the raw sqlite3 C API, each column read
// with its natural accessor. Returns the number of rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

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
