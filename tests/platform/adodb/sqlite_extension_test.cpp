// The loadable extension: the sqlite3 shell (or any program on SQLite) reads
// the program's databases with it, getting exactly what the embedded engine
// offers, and a database of another program is left as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine_suite.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/paths.h"
#include "support/test_db.h"

namespace adodb_test {
namespace {

// A plain SQLite connection, as the shell opens one.
class RawDb {
 public:
  explicit RawDb(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
  }
  ~RawDb() { sqlite3_close(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  // What the shell's ".load" does.
  void LoadExtension() {
    ASSERT_EQ(sqlite3_enable_load_extension(db_, 1), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_load_extension(db_, UTB_SQLITE_EXTENSION_FILE, nullptr, &error);
    ASSERT_EQ(rc, SQLITE_OK) << (error != nullptr ? error : "");
    sqlite3_free(error);
  }

  // Runs a batch; "" or the error.
  std::string Exec(const std::string& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    std::string texto = rc == SQLITE_OK ? "" : std::string("error: ") + (error ? error : "");
    sqlite3_free(error);
    return texto;
  }

  // The rows of `sql`, columns separated by "|", rows by "\n"; or the error.
  std::string Query(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      return std::string("error: ") + sqlite3_errmsg(db_);
    }
    std::string rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        if (c > 0) rows += '|';
        const auto* text = sqlite3_column_text(stmt, c);
        rows += text != nullptr ? reinterpret_cast<const char*>(text) : "NULL";
      }
      rows += '\n';
    }
    sqlite3_finalize(stmt);
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
};

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SqliteExtension, TheShellReadsTheDemoTablesThatCompareWithTheCollation) {
  testsupport::TestDb db;
  RawDb raw(db.Path());
  ASSERT_EQ(raw.Exec("INSERT INTO V_MV_TROPA (IdTropa, IdPlanillaMatanza, codigodestino) "
                     "VALUES (7, 1, 'b'), (8, 1, 'A '), (9, 1, 'a')"),
            "");
  const std::string consulta =
      "SELECT IdTropa FROM V_MV_TROPA WHERE codigodestino = 'a' ORDER BY IdTropa";
  EXPECT_EQ(raw.Query(consulta), "error: no such collation sequence: SQLSRV");

  raw.LoadExtension();
  EXPECT_EQ(raw.Query(consulta), "8\n9\n");
}

// Each expression gives through the extension what it gives through the
// program's own engine: both register the same routine.
TEST(SqliteExtension, TheFunctionsAndCollationsAreTheEnginesOwn) {
  TempFolder folder;
  basic::SetDataFolder(folder.str());
  adodb::CreateSqliteDatabase(basic::JoinPath(folder.str(), "planta.db"),
                              "CREATE TABLE T (X INTEGER);");
  adodb::Connection cn;
  cn.Open("PROVIDER=SQLOLEDB;Server=SQLITE;Database =planta;UId=sa;Pwd=clave;");
  RawDb raw(basic::JoinPath(folder.str(), "planta.db"));
  raw.LoadExtension();

  // What the program writes (T-SQL, through the engine's adapter) and what
  // a person types in the shell for it.
  struct Caso {
    const char* programa;
    const char* shell;
  };
  const Caso kCasos[] = {
      {"len('ab  ')", "len('ab  ')"},
      {"charindex('B', 'abc')", "charindex('B', 'abc')"},
      {"replicate('ab', 3) + space(2) + 'x'", "replicate('ab', 3) || space(2) || 'x'"},
      {"upper('ñandú')", "upper('ñandú')"},
      {"CASE WHEN 'abc  ' = 'ABC' COLLATE SQLSRV THEN 'igual' ELSE 'distinto' END", nullptr},
      {"CASE WHEN 'á' = 'a' COLLATE SQLSRV THEN 'igual' ELSE 'distinto' END", nullptr},
      {"CASE WHEN 'á' = 'A' COLLATE SQLSRV_AI THEN 'igual' ELSE 'distinto' END", nullptr},
      {"convert(varchar(10), '2026-03-16 09:05:07', 103)",
       "convert('varchar(10)', '2026-03-16 09:05:07', 103)"},
      {"datediff(day, '2026-02-27 00:00:00', '2026-03-01 00:00:00')",
       "datediff('day', '2026-02-27 00:00:00', '2026-03-01 00:00:00')"},
      {"convert(varchar(10), dateadd(month, 1, '2026-01-31 00:00:00'), 103)",
       "convert('varchar(10)', dateadd('month', 1, '2026-01-31 00:00:00'), 103)"},
      {"str(12.5, 6, 1)", "str(12.5, 6, 1)"},
  };
  for (const Caso& caso : kCasos) {
    adodb::Recordset rs;
    rs.Open(std::string("SELECT ") + caso.programa + " AS R", cn);
    const std::string shell = caso.shell != nullptr ? caso.shell : caso.programa;
    EXPECT_EQ(raw.Query("SELECT " + shell), rs.Fields()[0].Value().ToString() + "\n") << shell;
  }
  cn.Close();
  basic::SetDataFolder("");
}

TEST(SqliteExtension, ADatabaseOfAnotherProgramIsLeftAsItWas) {
  TempFolder folder;
  const std::string path = basic::JoinPath(folder.str(), "otro.db");
  {
    RawDb otro(path);
    ASSERT_EQ(otro.Exec("CREATE TABLE nombres (n TEXT); "
                        "INSERT INTO nombres VALUES ('b'), ('A'), ('a ')"),
              "");
  }
  const std::string antes = FileBytes(path);
  {
    RawDb otro(path);
    otro.LoadExtension();
    // Its own comparisons stay SQLite's (binary), its schema stays its own.
    EXPECT_EQ(otro.Query("SELECT n FROM nombres ORDER BY n"), "A\na \nb\n");
    EXPECT_EQ(otro.Query("SELECT count(*) FROM nombres WHERE n = 'a'"), "0\n");
    EXPECT_EQ(otro.Query("SELECT count(*) FROM sqlite_master"), "1\n");
  }
  EXPECT_EQ(FileBytes(path), antes);
}

}  // namespace
}  // namespace adodb_test
