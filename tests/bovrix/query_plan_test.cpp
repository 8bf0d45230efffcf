// The embedded engine reads the main road's statements by index: the save's
// query of the ticked lots, its statements on the lots and the pending-list
// query, planned on a database
// with a plant's proportions (thousands of articles and lots, tens of
// thousands of pieces, statistics gathered), never scan the piece, article or
// lot tables.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "bovrix/slaughter_save.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/adodb/sqlite_engine.h"
#include "platform/adodb/tsql_adapter.h"
#include "platform/basic/paths.h"
#include "platform/basic/text.h"
#include "support/test_db.h"

namespace bovrix {
namespace {

class PlanDeConsultas : public ::testing::Test {
 protected:
  void SetUp() override {
    basic::SetDataFolder(db_.Folder());
    cn_.Open(db_.ConnectionString());
    // 5,000 articles, 4,000 lots of five pieces in each of the four piece
    // tables.
    cn_.Execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
        "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, idrubro) "
        "SELECT ' ' || i, 'Articulo ' || i, '1' FROM n");
    cn_.Execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
        "INSERT INTO V_MV_TROPA (IdTropa, IdPlanillaMatanza, Anio, FechaDte, codigodestino, "
        "FECHAHORAFINROMANEO, idEnvio) SELECT 1000 + i, 500 + i, 2026, "
        "date('2020-01-01', '+' || (i / 2) || ' days') || ' 00:00:00', '106', "
        "date('2020-01-01', '+' || (i / 2) || ' days') || ' 10:00:00', "
        "CASE WHEN i < 3900 THEN i / 10 END FROM n");
    for (const char* tabla : {"V_MV_TROPA_ROMANEO", "V_MV_TROPA_CUARTEODESP",
                              "V_MV_TROPA_MENUDENCIAS", "V_MV_TROPA_EMPAQUE"}) {
      const std::string articulo =
          std::string(tabla) == "V_MV_TROPA_ROMANEO" ? "categoria" : "IdArticulo";
      const std::string kilos = std::string(tabla) == "V_MV_TROPA_ROMANEO" ? "kgD" : "kg";
      cn_.Execute(
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
          "INSERT INTO " +
          std::string(tabla) + " (idplanilla, idtropa, Secuencia, " + kilos + ", " + articulo +
          ") SELECT 500 + i / 5, 1000 + i / 5, i % 5, 100, ' ' || (i % 5000) "
          "FROM n");
    }
    cn_.Execute("ANALYZE");
  }
  void TearDown() override {
    cn_.Close();
    basic::SetDataFolder("");
  }

  // The details of the engine's plan of `sql`, written as the system writes
  // it: the engine's adapter translates it first, knowing the columns' kinds.
  std::vector<std::string> Plan(const std::string& sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(db_.Path().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(adodb::RegisterSqliteFunctions(db), SQLITE_OK);
    auto clase = [db](const std::vector<std::string>& tablas, const std::string& columna) {
      for (const std::string& tabla : tablas) {
        const char* tipo = nullptr;
        if (sqlite3_table_column_metadata(db, nullptr, tabla.c_str(), columna.c_str(), &tipo,
                                          nullptr, nullptr, nullptr, nullptr) != SQLITE_OK) {
          continue;
        }
        const std::string t = basic::ToUpper(tipo != nullptr ? tipo : "");
        if (t.find("CHAR") != std::string::npos || t.find("TEXT") != std::string::npos)
          return adodb::ColumnKind::kText;
        if (t.find("DATE") != std::string::npos) return adodb::ColumnKind::kDate;
        return adodb::ColumnKind::kOther;
      }
      return adodb::ColumnKind::kUnknown;
    };
    const adodb::Translation traduccion = adodb::TranslateTsql(sql, db_.Name(), clase);
    std::vector<std::string> pasos;
    for (const adodb::SqlUnit& unidad : traduccion.units) {
      sqlite3_stmt* st = nullptr;
      const std::string explicar = "EXPLAIN QUERY PLAN " + unidad.sql;
      EXPECT_EQ(sqlite3_prepare_v2(db, explicar.c_str(), -1, &st, nullptr), SQLITE_OK)
          << sqlite3_errmsg(db) << "\n"
          << unidad.sql;
      while (st != nullptr && sqlite3_step(st) == SQLITE_ROW) {
        pasos.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
      }
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return pasos;
  }

  // The steps that read a whole table of `vigiladas` (names or aliases).
  static std::vector<std::string> Recorridos(const std::vector<std::string>& plan,
                                             const std::vector<std::string>& vigiladas) {
    std::vector<std::string> malos;
    for (const std::string& paso : plan) {
      for (const std::string& tabla : vigiladas) {
        const std::string scan = "SCAN " + tabla;
        if (paso.rfind(scan, 0) == 0 && (paso.size() == scan.size() || paso[scan.size()] == ' ')) {
          malos.push_back(paso);
        }
      }
    }
    return malos;
  }

  testsupport::TestDb db_;
  adodb::Connection cn_;
};

TEST_F(PlanDeConsultas, TheSavesQueryReadsTheTickedLotsByIndex) {
  for (const size_t cuantas : {size_t{10}, size_t{1000}, size_t{2500}}) {
    std::vector<int64_t> tropas;
    for (size_t i = 0; i < cuantas; ++i) tropas.push_back(static_cast<int64_t>(1 + i));
    const auto plan = Plan(GuardadoFaena::ConsultaFilas(tropas, false));
    // a: the piece tables, c: the articles (the lots, b, may be read whole
    // when the ticked ones are a large part of them).
    EXPECT_TRUE(Recorridos(plan, {"a", "c"}).empty())
        << cuantas << " lots: " << ::testing::PrintToString(plan);
    EXPECT_FALSE(plan.empty());
  }
}

// The save's other statements on the lots, as it writes them for the
// embedded engine: the next batch number, the check for lots already sent,
// the default destination and the stamps. Each reads the lots through an
// index (the primary key or the index of the lots sent), never all of them,
// however many years of sends there are.
TEST_F(PlanDeConsultas, TheBatchNumberAndTheStampsReadTheLotsByIndex) {
  for (const std::string sql : {
           "SELECT MAX(idEnvio) as envio FROM V_MV_TROPA WHERE idEnvio IS NOT NULL",
           "SELECT IdTropa FROM V_MV_TROPA WHERE id IN (3,7,9) AND idEnvio IS NOT NULL",
           "UPDATE V_MV_TROPA SET CODIGODESTINO='106' WHERE ID=7",
           "UPDATE V_MV_TROPA SET idEnvio=391 WHERE id IN (3,7,9) AND idEnvio IS NULL",
       }) {
    const auto plan = Plan(sql);
    for (const std::string& paso : plan) {
      if (paso.find("V_MV_TROPA") == std::string::npos) continue;
      EXPECT_NE(paso.find(" USING "), std::string::npos)
          << sql << ": " << ::testing::PrintToString(plan);
    }
    EXPECT_FALSE(plan.empty()) << sql;
  }
}

TEST_F(PlanDeConsultas, ThePendingListReadsTheDaysByIndex) {
  // The pending list's statement, as the form writes it.
  const std::string sql =
      "SELECT Id,IdTropa,IdPlanillaMatanza,FechaDte,codigodestino FROM V_MV_TROPA  WHERE "
      "(FechaDte>='01/03/2022' AND FechaDte<'15/03/2022') AND FECHAHORAFINROMANEO<>'' and "
      "idenvio is null ";
  const auto plan = Plan(sql);
  EXPECT_TRUE(Recorridos(plan, {"V_MV_TROPA"}).empty()) << ::testing::PrintToString(plan);
  EXPECT_FALSE(plan.empty());
}

}  // namespace
}  // namespace bovrix
