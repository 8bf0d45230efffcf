#pragma once
// A statement of the system as the embedded engine hands it to SQLite, for
// the floors that run it with the raw sqlite3 C API: the T-SQL translated
// with the kinds of the columns it names, read from the tables' declarations
// as the engine reads them; and prepared once, as the engine keeps its
// statements prepared.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/adodb/tsql_adapter.h"
#include "platform/basic/text.h"
#include "raw_sqlite_step.h"

// The kind of a declared column type, as the engine classes it.
inline adodb::ColumnKind ClaseDeColumna(const char* declarado) {
  std::string tipo = basic::ToUpper(basic::Trim(declarado != nullptr ? declarado : ""));
  tipo = basic::Trim(tipo.substr(0, tipo.find('(')));
  for (const char* texto : {"CHAR", "CHARACTER", "NCHAR", "VARCHAR", "NVARCHAR", "TEXT", "CLOB",
                            "NTEXT", "UNIQUEIDENTIFIER", "GUID"}) {
    if (tipo == texto) return adodb::ColumnKind::kText;
  }
  for (const char* fecha :
       {"DATETIME", "SMALLDATETIME", "DATETIME2", "TIMESTAMP", "DATE", "TIME"}) {
    if (tipo == fecha) return adodb::ColumnKind::kDate;
  }
  return adodb::ColumnKind::kOther;
}

// `sql` as the engine runs it on `db`, the database named `base`.
inline std::string SqlComoElMotor(sqlite3* db, const std::string& sql, const std::string& base) {
  const auto clase = [db](const std::vector<std::string>& tablas, const std::string& columna) {
    for (const std::string& tabla : tablas) {
      sqlite3_stmt* st = nullptr;
      const std::string pragma = "PRAGMA table_info(\"" + tabla + "\")";
      if (sqlite3_prepare_v2(db, pragma.c_str(), -1, &st, nullptr) != SQLITE_OK) continue;
      adodb::ColumnKind hallada = adodb::ColumnKind::kUnknown;
      while (hallada == adodb::ColumnKind::kUnknown && sqlite3_step(st) == SQLITE_ROW) {
        const auto* nombre = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        if (nombre != nullptr && basic::EqualsNoCase(nombre, columna)) {
          hallada = ClaseDeColumna(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
        }
      }
      sqlite3_finalize(st);
      if (hallada != adodb::ColumnKind::kUnknown) return hallada;
    }
    return adodb::ColumnKind::kUnknown;
  };
  return adodb::TranslateTsql(sql, base, clase).units.front().sql;
}

// `sql` prepared on `db` the first time (kept for the run) and reset the next
// times; null when it cannot be prepared.
inline sqlite3_stmt* Preparada(sqlite3* db, const std::string& sql) {
  static std::map<std::pair<sqlite3*, std::string>, sqlite3_stmt*> hechas;
  sqlite3_stmt*& st = hechas[{db, sql}];
  if (st != nullptr) {
    sqlite3_reset(st);
  } else if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    st = nullptr;
  }
  return st;
}

// Every row of `sql` (Preparada) stepped as StepEveryRow steps them; the
// rows, or -1 after telling `state`.
inline long StepPreparada(benchmark::State& state, sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = Preparada(db, sql);
  if (st == nullptr) {
    state.SkipWithError(sqlite3_errmsg(db));
    return -1;
  }
  return StepEveryRow(st);
}
