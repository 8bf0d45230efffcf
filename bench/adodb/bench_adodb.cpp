// Reading through our ADO against raw sqlite3_step on the same query, the
// same read through the odbc engine against raw ODBC calls through the same
// driver (Debian's SQLite ODBC driver), and the T-SQL adapter's rewrite of a
// long statement against its execution.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/adodb/tsql_adapter.h"
#include "platform/basic/paths.h"
#include "raw_sqlite_step.h"

namespace {

constexpr int kRows = 100000;
const char* const kQuery = "SELECT * FROM LECTURAS";

// A database of kRows rows of 16 columns, built once per run.
class BenchDatabase {
 public:
  BenchDatabase() {
    folder_ =
        std::filesystem::temp_directory_path() / ("utb_bench_adodb_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    basic::SetDataFolder(folder_.string());
    path_ = (folder_ / "bench.db").string();
    adodb::CreateSqliteDatabase(path_, R"sql(
      CREATE TABLE LECTURAS (
        ID INTEGER PRIMARY KEY, TROPA INTEGER, PLANILLA INTEGER, SECUENCIA SMALLINT,
        CATEGORIA VARCHAR(10) COLLATE SQLSRV, DESTINO VARCHAR(10) COLLATE SQLSRV,
        DESCRIPCION VARCHAR(100) COLLATE SQLSRV, KGD DECIMAL(18,4), KGI DECIMAL(18,4),
        PRECIO MONEY, FECHA DATETIME, FIN DATETIME, ENVIADO BIT, FACTOR FLOAT,
        NOTA VARCHAR(50) COLLATE SQLSRV, ENVIO INTEGER);
    )sql");
    sqlite3* db = nullptr;
    sqlite3_open(path_.c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO LECTURAS VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &st,
                       nullptr);
    std::mt19937 rng(7);
    for (int i = 1; i <= kRows; ++i) {
      const std::string fecha =
          "2026-03-" + std::to_string(10 + i % 9) + " 0" + std::to_string(i % 10) + ":15:00";
      sqlite3_bind_int(st, 1, i);
      sqlite3_bind_int(st, 2, 1000 + i / 40);
      sqlite3_bind_int(st, 3, 500 + i / 400);
      sqlite3_bind_int(st, 4, i % 40);
      sqlite3_bind_text(st, 5, i % 2 ? "NOVILLO" : "VAQUILLONA", -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 6, "01", -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 7, "Media res de prueba para medir la lectura", -1, SQLITE_STATIC);
      sqlite3_bind_double(st, 8, 100.0 + (rng() % 100000) / 1000.0);
      sqlite3_bind_double(st, 9, 100.0 + (rng() % 100000) / 1000.0);
      sqlite3_bind_double(st, 10, (rng() % 1000000) / 100.0);
      sqlite3_bind_text(st, 11, fecha.c_str(), -1, SQLITE_TRANSIENT);
      if (i % 3)
        sqlite3_bind_text(st, 12, fecha.c_str(), -1, SQLITE_TRANSIENT);
      else
        sqlite3_bind_null(st, 12);
      sqlite3_bind_int(st, 13, i % 2);
      sqlite3_bind_double(st, 14, 0.5 + i % 7);
      sqlite3_bind_text(st, 15, i % 5 ? "" : "observada", -1, SQLITE_STATIC);
      if (i % 4)
        sqlite3_bind_null(st, 16);
      else
        sqlite3_bind_int(st, 16, i / 4);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  ~BenchDatabase() {
    basic::SetDataFolder("");
    std::filesystem::remove_all(folder_);
  }
  const std::string& Path() const { return path_; }

 private:
  std::filesystem::path folder_;
  std::string path_;
};

BenchDatabase& Db() {
  static BenchDatabase db;
  return db;
}

// Heap in use (small blocks and mapped ones).
double HeapMb() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / 1e6;
}

// Every value of every row through Connection::Execute and the Fields. The
// counter heap_MB is the heap the first read holds (the result, and the
// engine's page cache of the connection opened just before).
void ReadThroughLayer(benchmark::State& state, const std::string& connection_string) {
  const double before = HeapMb();
  adodb::Connection cn;
  cn.Open(connection_string);
  bool first = true;
  for (auto _ : state) {
    auto rs = cn.Execute(kQuery);
    if (first) state.counters["heap_MB"] = HeapMb() - before;
    first = false;
    adodb::Fields& fields = rs->Fields();
    const long n = fields.Count();
    long cells = 0;
    while (!rs->Eof()) {
      for (long i = 0; i < n; ++i) {
        benchmark::DoNotOptimize(&fields[i].Value());
        ++cells;
      }
      rs->MoveNext();
    }
    if (cells != 16L * kRows) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_LayerRead100kRows(benchmark::State& state) {
  Db();
  ReadThroughLayer(state, "PROVIDER=SQLOLEDB;Server=SQLITE;Database =bench;UId=sa;Pwd=;");
}
BENCHMARK(BM_LayerRead100kRows)->Unit(benchmark::kMillisecond);

// The same query with sqlite3_step, each column read with its natural
// accessor, on the connection `open` gives.
void RawRead(benchmark::State& state, const std::function<sqlite3*()>& open) {
  Db();
  const double before = HeapMb();
  sqlite3* db = open();
  if (db == nullptr) {
    state.SkipWithError("the database could not be opened");
    return;
  }
  bool first = true;
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kQuery, -1, &st, nullptr);
    const long cells = 16L * StepEveryRow(st);
    if (first) state.counters["heap_MB"] = HeapMb() - before;
    first = false;
    sqlite3_finalize(st);
    if (cells != 16L * kRows) state.SkipWithError("wrong row count");
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Opened read-only with the library's flags.
sqlite3* OpenReadOnly(int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(Db().Path().c_str(), &db, SQLITE_OPEN_READONLY | flags, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

// The connection as the library opens it by default (serialized: a mutex
// taken on every call).
void BM_RawSqliteStep100kRows(benchmark::State& state) {
  RawRead(state, [] { return OpenReadOnly(0); });
}
BENCHMARK(BM_RawSqliteStep100kRows)->Unit(benchmark::kMillisecond);

// Without the mutex, as our own connections are opened (each used by one
// thread).
void BM_RawSqliteStep100kRowsNoMutex(benchmark::State& state) {
  RawRead(state, [] { return OpenReadOnly(SQLITE_OPEN_NOMUTEX); });
}
BENCHMARK(BM_RawSqliteStep100kRowsNoMutex)->Unit(benchmark::kMillisecond);

// Opened exactly as our engine opens its files (read and write, no mutex,
// foreign keys on, the program's functions and collation): the honest
// floor of the read through the layer.
void BM_RawSqliteStep100kRowsAsOurEngine(benchmark::State& state) {
  RawRead(state, [] { return OpenAsOurEngine(Db().Path()); });
}
BENCHMARK(BM_RawSqliteStep100kRowsAsOurEngine)->Unit(benchmark::kMillisecond);

// The first read of a fresh process: one iteration each, every run of the
// program measuring one of them (--benchmark_filter=FirstRead/...).
BENCHMARK(BM_LayerRead100kRows)
    ->Name("FirstRead/Layer")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqliteStep100kRows)
    ->Name("FirstRead/Raw")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqliteStep100kRowsAsOurEngine)
    ->Name("FirstRead/RawAsOurEngine")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The bench database through the SQLite ODBC driver.
std::string OdbcString() { return "DRIVER={SQLite3};Database=" + Db().Path() + ";"; }

// The same through the odbc engine.
void BM_OdbcLayerRead100kRows(benchmark::State& state) { ReadThroughLayer(state, OdbcString()); }
BENCHMARK(BM_OdbcLayerRead100kRows)->Unit(benchmark::kMillisecond);

// The same query through raw ODBC calls on the same driver: every column
// bound once (whole numbers as 64-bit integers, the float as a double, the
// rest as text), one SQLFetch a row.
void BM_RawOdbc100kRows(benchmark::State& state) {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  const std::string cs = OdbcString();
  if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr,
                                      reinterpret_cast<SQLCHAR*>(const_cast<char*>(cs.c_str())),
                                      SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT))) {
    state.SkipWithError("no ODBC connection");
    return;
  }
  const bool whole[16] = {true,  true,  true,  true,  false, false, false, false,
                          false, false, false, false, true,  false, false, true};
  for (auto _ : state) {
    SQLHSTMT st = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kQuery)), SQL_NTS);
    int64_t numbers[16];
    double factor = 0;
    char texts[16][128];
    SQLLEN indicators[16];
    for (SQLUSMALLINT c = 0; c < 16; ++c) {
      if (c == 13) {
        SQLBindCol(st, c + 1, SQL_C_DOUBLE, &factor, sizeof factor, &indicators[c]);
      } else if (whole[c]) {
        SQLBindCol(st, c + 1, SQL_C_SBIGINT, &numbers[c], sizeof numbers[c], &indicators[c]);
      } else {
        SQLBindCol(st, c + 1, SQL_C_CHAR, texts[c], sizeof texts[c], &indicators[c]);
      }
    }
    long cells = 0;
    while (SQL_SUCCEEDED(SQLFetch(st))) {
      for (int c = 0; c < 16; ++c) {
        benchmark::DoNotOptimize(indicators[c]);
        ++cells;
      }
      benchmark::DoNotOptimize(numbers);
      benchmark::DoNotOptimize(texts);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    if (cells != 16L * kRows) state.SkipWithError("wrong row count");
  }
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RawOdbc100kRows)->Unit(benchmark::kMillisecond);

// A statement of about 2 KB as the system writes them: hints, TOP, isnull,
// dates, string +, several joins.
std::string LongStatement() {
  std::string sql =
      "SELECT TOP 50 a.ID, isnull(a.ENVIO, 0) AS ENVIO, a.CATEGORIA + '-' + a.DESTINO AS CLAVE";
  for (int i = 0; i < 12; ++i) {
    sql += ", LTRIM(RTRIM(a.DESCRIPCION)) + ' ' + a.NOTA AS D" + std::to_string(i);
  }
  sql += " FROM LECTURAS a with(nolock) INNER JOIN LECTURAS b WITH (NOLOCK) ON a.ID = b.ID WHERE ";
  for (int i = 0; i < 12; ++i) {
    sql += "(a.FECHA >= '0" + std::to_string(i % 9 + 1) +
           "/03/2026' AND a.FECHA <= '16/03/2026 23:59:59' AND a.CATEGORIA <> 'X" +
           std::to_string(i) + "') AND ";
  }
  sql += "a.ID < 5000 ORDER BY a.ID";
  return sql;
}

adodb::ColumnKind BenchKinds(const std::vector<std::string>&, const std::string& column) {
  if (column == "FECHA" || column == "FIN") return adodb::ColumnKind::kDate;
  if (column == "CATEGORIA" || column == "DESTINO" || column == "DESCRIPCION" || column == "NOTA") {
    return adodb::ColumnKind::kText;
  }
  return adodb::ColumnKind::kOther;
}

void RewriteOf(benchmark::State& state, const std::string& sql) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(adodb::TranslateTsql(sql, "bench", BenchKinds));
  }
  state.SetLabel(std::to_string(sql.size()) + " bytes");
}

void BM_Rewrite2KbStatement(benchmark::State& state) { RewriteOf(state, LongStatement()); }
BENCHMARK(BM_Rewrite2KbStatement)->Unit(benchmark::kMicrosecond);

// An INSERT of 400 rows as the system writes a whole delivery note: each
// row with a text, a number and a date in the plant's dd/mm/yyyy form.
std::string Insert400Rows() {
  std::string sql = "INSERT INTO LECTURAS (ID, TROPA, CATEGORIA, FECHA, NOTA) VALUES ";
  for (int i = 0; i < 400; ++i) {
    if (i > 0) sql += ", ";
    sql += "(" + std::to_string(200000 + i) + ", " + std::to_string(1000 + i) + ", 'NOVILLO', '" +
           std::to_string(10 + i % 18) + "/03/2026 10:15:00', 'fila " + std::to_string(i) + "')";
  }
  return sql;
}

void BM_Rewrite400RowInsert(benchmark::State& state) { RewriteOf(state, Insert400Rows()); }
BENCHMARK(BM_Rewrite400RowInsert)->Unit(benchmark::kMicrosecond);

void BM_Execute2KbStatement(benchmark::State& state) {
  Db();
  adodb::Connection cn;
  cn.Open("PROVIDER=SQLOLEDB;Server=SQLITE;Database =bench;UId=sa;Pwd=;");
  const std::string sql = LongStatement();
  for (auto _ : state) {
    auto rs = cn.Execute(sql);
    if (rs->RecordCount() != 50) state.SkipWithError("wrong row count");
  }
  state.SetLabel(std::to_string(sql.size()) + " bytes");
}
BENCHMARK(BM_Execute2KbStatement)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
