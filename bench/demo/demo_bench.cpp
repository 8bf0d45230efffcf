// The large demo database (10,000 lots, 200,000 articles, 100,000 sales
// vouchers) as `utb_demogen --large` builds it: the main database, the
// statistics database and the points of sale's and the group's, each from
// its schema under a temporary name and moved into place.
//
// The floor writes the very rows the generator left, read beforehand into
// memory: each database made from the same schema, opened as our engine
// opens its files (without the library's mutex, with the program's
// functions), every row inserted through one prepared statement per table
// in one transaction, and moved into place. It does none of the work of
// making the rows up.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "demo_seed.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/sqlite_engine.h"
#include "platform/basic/date.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;

const basic::Date kBase = *basic::Date::FromParts(2026, 3, 16);

demo::GenerateOptions Opciones(const fs::path& carpeta) {
  demo::GenerateOptions o;
  o.folder = carpeta.string();
  o.demo_dir = UTB_DEMO_DIR;
  o.seed.large = true;
  o.seed.base_date = kBase;
  return o;
}

// One stored value, with its storage class.
struct Valor {
  int tipo = SQLITE_NULL;
  sqlite3_int64 entero = 0;
  double real = 0;
  std::string texto;  // text or blob bytes
};

struct Tabla {
  std::string insercion;  // INSERT INTO "t" VALUES (?,...)
  int columnas = 0;
  std::vector<Valor> valores;  // row after row
};

struct Base {
  std::string nombre;   // file name without ".db"
  std::string esquema;  // the script it is made from
  std::vector<Tabla> tablas;
};

void Fallar(sqlite3* db, const char* que) {
  std::fprintf(stderr, "%s: %s\n", que, db ? sqlite3_errmsg(db) : "");
  std::abort();
}

// Every row of every table of a database file, in stored order.
std::vector<Tabla> Leer(const fs::path& archivo) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(archivo.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    Fallar(db, "open");
  adodb::RegisterSqliteFunctions(db);
  std::vector<std::string> nombres;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                     "'sqlite\\_%' ESCAPE '\\' ORDER BY rowid",
                     -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW)
    nombres.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);

  std::vector<Tabla> tablas;
  for (const std::string& nombre : nombres) {
    Tabla t;
    if (sqlite3_prepare_v2(db, ("SELECT * FROM \"" + nombre + "\"").c_str(), -1, &st, nullptr) !=
        SQLITE_OK)
      Fallar(db, nombre.c_str());
    t.columnas = sqlite3_column_count(st);
    t.insercion = "INSERT INTO \"" + nombre + "\" VALUES (";
    for (int i = 0; i < t.columnas; ++i) t.insercion += i ? ",?" : "?";
    t.insercion += ")";
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int i = 0; i < t.columnas; ++i) {
        Valor v;
        v.tipo = sqlite3_column_type(st, i);
        if (v.tipo == SQLITE_INTEGER) {
          v.entero = sqlite3_column_int64(st, i);
        } else if (v.tipo == SQLITE_FLOAT) {
          v.real = sqlite3_column_double(st, i);
        } else if (v.tipo == SQLITE_TEXT || v.tipo == SQLITE_BLOB) {
          const void* p = v.tipo == SQLITE_TEXT
                              ? static_cast<const void*>(sqlite3_column_text(st, i))
                              : sqlite3_column_blob(st, i);
          v.texto.assign(static_cast<const char*>(p),
                         static_cast<size_t>(sqlite3_column_bytes(st, i)));
        }
        t.valores.push_back(std::move(v));
      }
    }
    sqlite3_finalize(st);
    if (!t.valores.empty()) tablas.push_back(std::move(t));
  }
  sqlite3_close(db);
  return tablas;
}

// The generator's databases, read from one build of it.
const std::vector<Base>& Bases() {
  static const std::vector<Base> bases = [] {
    const fs::path carpeta = CarpetaTemporalDeBanco("demo-bench-fuente");
    demo::Generate(Opciones(carpeta));
    const std::string esquema = demo::ReadTextFile(std::string(UTB_DEMO_DIR) + "/schema.sql");
    std::vector<Base> b = {{"demo", esquema, {}},
                           {demo::kStatisticsDatabase,
                            demo::ReadTextFile(std::string(UTB_DEMO_DIR) + "/stats_schema.sql"),
                            {}}};
    for (const std::string& nombre : demo::GroupDatabases()) b.push_back({nombre, esquema, {}});
    for (Base& base : b) base.tablas = Leer(carpeta / (base.nombre + ".db"));
    fs::remove_all(carpeta);
    return b;
  }();
  return bases;
}

void Escribir(const Base& base, const fs::path& carpeta) {
  const fs::path temporal = carpeta / (base.nombre + ".tmp-demogen.db");
  adodb::CreateSqliteDatabase(temporal.string(), base.esquema);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(temporal.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK)
    Fallar(db, "open");
  sqlite3_exec(db, "PRAGMA foreign_keys = ON;", nullptr, nullptr, nullptr);
  if (adodb::RegisterSqliteFunctions(db) != SQLITE_OK) Fallar(db, "functions");
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (const Tabla& t : base.tablas) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, t.insercion.c_str(), -1, &st, nullptr) != SQLITE_OK)
      Fallar(db, t.insercion.c_str());
    int i = 0;
    for (const Valor& v : t.valores) {
      switch (v.tipo) {
        case SQLITE_INTEGER:
          sqlite3_bind_int64(st, i + 1, v.entero);
          break;
        case SQLITE_FLOAT:
          sqlite3_bind_double(st, i + 1, v.real);
          break;
        case SQLITE_TEXT:
          sqlite3_bind_text(st, i + 1, v.texto.data(), static_cast<int>(v.texto.size()),
                            SQLITE_STATIC);
          break;
        case SQLITE_BLOB:
          sqlite3_bind_blob(st, i + 1, v.texto.data(), static_cast<int>(v.texto.size()),
                            SQLITE_STATIC);
          break;
        default:
          sqlite3_bind_null(st, i + 1);
      }
      if (++i == t.columnas) {
        if (sqlite3_step(st) != SQLITE_DONE) Fallar(db, t.insercion.c_str());
        sqlite3_reset(st);
        i = 0;
      }
    }
    sqlite3_finalize(st);
  }
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) Fallar(db, "commit");
  sqlite3_close(db);
  fs::rename(temporal, carpeta / (base.nombre + ".db"));
}

void BM_DemoGrande(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path carpeta = CarpetaTemporalDeBanco("demo-bench");
    state.ResumeTiming();
    demo::Generate(Opciones(carpeta));
    state.PauseTiming();
    fs::remove_all(carpeta);
    state.ResumeTiming();
  }
  state.counters["tropas"] = static_cast<double>(demo::kLargeLots);
}
BENCHMARK(BM_DemoGrande)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_SueloFilasCrudas(benchmark::State& state) {
  const std::vector<Base>& bases = Bases();
  long filas = 0;
  for (const Base& base : bases)
    for (const Tabla& t : base.tablas) filas += static_cast<long>(t.valores.size()) / t.columnas;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path carpeta = CarpetaTemporalDeBanco("demo-bench-suelo");
    state.ResumeTiming();
    for (const Base& base : bases) Escribir(base, carpeta);
    state.PauseTiming();
    fs::remove_all(carpeta);
    state.ResumeTiming();
  }
  state.counters["filas"] = static_cast<double>(filas);
}
BENCHMARK(BM_SueloFilasCrudas)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
