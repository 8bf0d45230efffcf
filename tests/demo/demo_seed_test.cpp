// The demo database: reproducible from its seed, holding what the program's
// paths need, and built whole or not at all.
#include "demo_seed.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <random>

#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/adodb/sqlite_engine.h"
#include "platform/basic/paths.h"
#include "platform/basic/regional.h"
#include "platform/basic/runtime_error.h"
#include "platform/vexo2/funciones.h"
#include "support/test_db.h"

namespace {

namespace fs = std::filesystem;
using basic::Variant;

// A temporary directory that lasts as long as the object. The random number in its name keeps
// several folders in one test, or tests running at the same time, apart.
class Folder {
 public:
  Folder() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("utb_demo_" + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~Folder() {
    // With an error_code, remove_all reports a failure there instead of throwing, and an exception
    // leaving a destructor would end the program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string str() const { return path_.string(); }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Everything the result depends on is passed in or fixed here. The base date is a parameter and
// not today's date, so two runs on different days can be compared.
demo::GenerateOptions Options(const std::string& folder, uint64_t seed, const char* base) {
  demo::GenerateOptions o;
  o.folder = folder;
  o.demo_dir = UTB_DEMO_DIR;
  o.seed.seed = seed;
  o.seed.base_date = *basic::Date::ParseIso(base);
  return o;
}

// Every table of a database file, every row in stored order, every value with
// its storage class.
std::string Dump(const fs::path& file) {
  sqlite3* db = nullptr;
  // Opened read-only, so taking a dump can neither create a missing file nor alter the one under
  // test.
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::string out;
  sqlite3_stmt* tables = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1,
                     &tables, nullptr);
  while (sqlite3_step(tables) == SQLITE_ROW) {
    const std::string table = reinterpret_cast<const char*>(sqlite3_column_text(tables, 0));
    out += "== " + table + "\n";
    sqlite3_stmt* rows = nullptr;
    // The table name is put in double quotes so that one with a space or a reserved word still
    // works.
    sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\"").c_str(), -1, &rows, nullptr);
    while (sqlite3_step(rows) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(rows); ++i) {
        // The storage class is read before the text, because sqlite3_column_text may convert the
        // value and leave its type undefined. The prefix tells apart values that print alike:
        // integer 1 gives "1:1|" and the text 1 gives "3:1|".
        out += std::to_string(sqlite3_column_type(rows, i)) + ":";
        // For NULL the pointer is null and nothing is added, so NULL gives "5:|" and an empty text
        // "3:|".
        if (const auto* text = sqlite3_column_text(rows, i))
          out += reinterpret_cast<const char*>(text);
        out += "|";
      }
      out += "\n";
    }
    sqlite3_finalize(rows);
  }
  // Statements must be finalized before the close, since sqlite3_close refuses a connection that
  // still has any.
  sqlite3_finalize(tables);
  sqlite3_close(db);
  return out;
}

TEST(DemoGenerator, TheSameSeedGivesTheSameDatabase) {
  Folder a, b, c;
  demo::Generate(Options(a.str(), 7, "2026-03-16"));
  demo::Generate(Options(b.str(), 7, "2026-03-16"));
  demo::Generate(Options(c.str(), 8, "2026-03-16"));
  const std::string dump = Dump(a / "demo.db");
  // Guards the comparison that follows: two files that could not be read would both dump as empty
  // text and count as equal.
  EXPECT_GT(dump.size(), 10000u);
  EXPECT_EQ(dump, Dump(b / "demo.db"));
  // A different seed must change the data, or the equality above would prove nothing about the
  // seed.
  EXPECT_NE(dump, Dump(c / "demo.db"));
  EXPECT_EQ(Dump(a / (std::string(demo::kStatisticsDatabase) + ".db")),
            Dump(b / (std::string(demo::kStatisticsDatabase) + ".db")));
}

TEST(DemoGenerator, ExistingFilesAreKeptUnlessReplacementIsAsked) {
  Folder f;
  demo::Generate(Options(f.str(), 1, "2026-03-16"));
  const std::string before = Dump(f / "demo.db");
  try {
    // Seed 2 instead of 1, so that an overwrite would show up in the dump compared afterwards.
    demo::Generate(Options(f.str(), 2, "2026-03-16"));
    ADD_FAILURE() << "an existing database was overwritten";
  } catch (const basic::RuntimeError& e) {
    // The message must name the file that stood in the way.
    EXPECT_NE(e.Description().find("demo.db"), std::string::npos) << e.Description();
  }
  EXPECT_EQ(Dump(f / "demo.db"), before);

  auto options = Options(f.str(), 2, "2026-03-16");
  // The same options that were just refused now succeed, and the changed dump shows that the file
  // was really replaced.
  options.force = true;
  demo::Generate(options);
  EXPECT_NE(Dump(f / "demo.db"), before);
}

TEST(DemoGenerator, AFailedBuildLeavesNoFile) {
  Folder f;
  auto options = Options(f.str(), 1, "2026-03-16");
  // The folder is empty, so the build fails for want of its schema. The check that follows covers
  // partial and temporary files too, since nothing at all may remain in the folder.
  options.demo_dir = f.str();  // no schema there
  EXPECT_THROW(demo::Generate(options), basic::RuntimeError);
  EXPECT_TRUE(fs::is_empty(f.str()));
}

// Counts the demo must hold for the program's paths to have something to show.
class DemoContent : public ::testing::Test {
 protected:
  // Building the seeded database is costly, so it is done once for the suite and shared. The tests
  // only read from it, which keeps them independent of their order.
  static void SetUpTestSuite() {
    testsupport::TestDbOptions o;
    o.statistics = true;
    o.seed = true;
    db_ = new testsupport::TestDb(o);
  }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }
  // Each test opens its own connection to the shared database, closed with the fixture object.
  void SetUp() override { cn.Open(db_->ConnectionString()); }

  // Returns the first field of the first row, or Null when there is no row, so a caller can tell a
  // missing setting from an empty one.
  Variant One(const std::string& sql) {
    auto rs = cn.Execute(sql);
    return rs->Eof() ? Variant(basic::Null) : rs->Fields()[0].Value();
  }

  static testsupport::TestDb* db_;
  adodb::Connection cn;
};
testsupport::TestDb* DemoContent::db_ = nullptr;

TEST_F(DemoContent, HoldsWhatThePathsNeed) {
  // The label is printed when a count is 0, so the failure names the missing data and not just its
  // query.
  struct Case {
    const char* what;
    const char* sql;
  };
  // Each statement counts rows that must exist.
  const Case cases[] = {
      {"bovine lots",
       "SELECT COUNT(*) FROM V_MV_TROPA t INNER JOIN V_MV_TROPA_ROMANEO r ON "
       "r.idtropa = t.IdTropa INNER JOIN V_MA_ARTICULOS a ON a.IdArticulo = "
       "r.categoria WHERE a.idrubro = 'B'"},
      {"ovine lots",
       "SELECT COUNT(*) FROM V_MV_TROPA_ROMANEO r INNER JOIN V_MA_ARTICULOS a ON "
       "a.IdArticulo = r.categoria WHERE a.idrubro = 'O'"},
      {"porcine lots",
       "SELECT COUNT(*) FROM V_MV_TROPA_ROMANEO r INNER JOIN V_MA_ARTICULOS a ON "
       "a.IdArticulo = r.categoria WHERE a.idrubro = 'P'"},
      {"pending lots",
       "SELECT COUNT(*) FROM V_MV_TROPA WHERE FECHAHORAFINROMANEO<>'' AND "
       "idenvio IS NULL"},
      {"sent lots", "SELECT COUNT(*) FROM V_MV_TROPA WHERE NOT idEnvio IS NULL"},
      {"unfinished lots", "SELECT COUNT(*) FROM V_MV_TROPA WHERE FECHAHORAFINROMANEO IS NULL"},
      {"pending lots without destination",
       "SELECT COUNT(*) FROM V_MV_TROPA WHERE isnull(codigodestino,'') = '' AND idEnvio IS NULL "
       "AND FECHAHORAFINROMANEO<>''"},
      {"quarters", "SELECT COUNT(*) FROM V_MV_TROPA_CUARTEODESP"},
      {"offal", "SELECT COUNT(*) FROM V_MV_TROPA_MENUDENCIAS"},
      {"packages", "SELECT COUNT(*) FROM V_MV_TROPA_EMPAQUE"},
      {"frozen stock", "SELECT COUNT(*) FROM V_MV_TROPA_STOCK WHERE congelado = 1"},
      {"chilled stock", "SELECT COUNT(*) FROM V_MV_TROPA_STOCK WHERE congelado = 0"},
      {"delivery notes with stock",
       "SELECT COUNT(*) FROM V_MV_cpte a INNER JOIN V_MV_TROPA_STOCK b ON A.TC = 'RM' AND "
       "A.IDCOMPROBANTE = B.NROREMITO"},
      {"the business unit", "SELECT COUNT(*) FROM v_ta_unidadNegocio WHERE codigo = '   1'"},
      {"the cash box", "SELECT COUNT(*) FROM V_TA_Cajas WHERE IdCajas = '   1'"},
      {"the chamber number",
       "SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE = "
       "'NUMERO_CAMARA_FAENA' AND VALOR <> ''"},
      {"articles in stock", "SELECT COUNT(*) FROM STK_MA_ARTICULOS WHERE Stock > 0"},
      {"articles out of stock", "SELECT COUNT(*) FROM STK_MA_ARTICULOS WHERE Stock = 0"},
      {"articles below their reorder point",
       "SELECT COUNT(*) FROM STK_MA_ARTICULOS WHERE Stock > 0 AND Stock < PuntoPedido"},
      {"the operator's task",
       "SELECT COUNT(*) FROM TA_TAREAS INNER JOIN TA_MENU ON "
       "TA_TAREAS.TAREA = TA_MENU.Clave WHERE TA_TAREAS.USUARIO = "
       "'OPERADOR ' AND TA_MENU.Proceso LIKE '%utbovrix%'"},
  };
  // EXPECT and not ASSERT, so one run reports everything that is missing. The pending lots are
  // counted with FECHAHORAFINROMANEO<>'', which also leaves out NULL, because a comparison with
  // NULL is not true in SQL; those rows are the unfinished lots.
  for (const auto& c : cases) EXPECT_GT(One(c.sql).ToLong(), 0) << c.what;

  // The stock view lists every article once, each in a deposit.
  EXPECT_EQ(One("SELECT COUNT(*) FROM STK_MA_ARTICULOS").ToLong(),
            One("SELECT COUNT(*) FROM V_MA_ARTICULOS").ToLong());
  // The stock view must give a deposit for each article, including those whose stock is 0.
  EXPECT_EQ(One("SELECT COUNT(*) FROM STK_MA_ARTICULOS WHERE Deposito IS NULL").ToLong(), 0);

  // Every carcass row has both halves.
  EXPECT_EQ(One("SELECT COUNT(*) FROM V_MV_TROPA_ROMANEO WHERE NOT (kgI > 0 AND kgD > 0)").ToLong(),
            0);
}

TEST_F(DemoContent, UsersLogInWithTheirDemoPasswords) {
  const std::pair<const char*, const char*> users[] = {
      {demo::kAdminUser, demo::kAdminPassword}, {demo::kOperatorUser, demo::kOperatorPassword}};
  for (const auto& [user, password] : users) {
    auto rs = cn.Execute(std::string("SELECT Password, Administrador FROM TA_USUARIOS WHERE "
                                     "NOMBRE = '") +
                         user + "' AND (SISTEMA = 'dorvial' OR SISTEMA = 'VEXO')");
    // Without a row there is no field to read, so the test stops here and names the user.
    ASSERT_FALSE(rs->Eof()) << user;
    // The table keeps the password encoded. Decoding it must give back the plain one that the demo
    // announces.
    EXPECT_EQ(vexo2::gFunciones().DecodificarClave(rs->Fields()[0].Value().ToString()), password);
    // The flag is 1 for the administrator and 0 for the operator.
    EXPECT_EQ(rs->Fields()[1].Value().ToLong(), std::string(user) == demo::kAdminUser ? 1 : 0);
  }
}

TEST_F(DemoContent, TheStatisticsDatabaseHoldsTheTimeOutAndNoRemoteServer) {
  adodb::Connection stats;
  // A second database with its own connection string. It exists because the suite's options ask
  // for statistics.
  stats.Open(db_->StatisticsConnectionString());
  auto rs = stats.Execute("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'TimeOut'");
  ASSERT_FALSE(rs->Eof());
  // Compared with a text Variant, since VALOR is a text setting.
  EXPECT_EQ(rs->Fields()[0].Value(), Variant("90"));
  rs = stats.Execute("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE LIKE 'gr%'");
  EXPECT_EQ(rs->Fields()[0].Value().ToLong(), 0);
}

// Amount settings are read with the plant's regional conversion, so the
// demo stores them as the plant types them.
TEST_F(DemoContent, AmountSettingsReadAsThePlantTypesThem) {
  basic::ScopedRegional plant(basic::RegionalProfile::Plant());
  struct Case {
    const char* key;
    basic::Currency value;
  };
  // FromRaw counts ten-thousandths, so 210000 is 21 and 105000 is 10.5. The second has a fraction,
  // so it depends on the decimal sign the text was stored with.
  const Case cases[] = {
      {"PIVA", basic::Currency::FromRaw(210000)},
      {"PIVAREC", basic::Currency::FromRaw(105000)},
  };
  for (const auto& c : cases) {
    const Variant stored =
        One(std::string("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = '") + c.key + "'");
    // A missing key comes back from One as Null and stops the test here, before AsString is called
    // on a value that is no string.
    ASSERT_TRUE(stored.IsString()) << c.key;
    EXPECT_EQ(vexo2::gFunciones().ConvertirAMoneda(stored.AsString()), c.value)
        << c.key << " = " << stored.AsString();
  }
}

// The large database's shape at a hundredth of its size (its build whole is
// a benchmark): the lots with the progress told in order up to the last, the
// added articles with their extra pairs of equivalents, the three levels of
// families and the month of sales vouchers.
TEST(DemoGenerator, TheLargeDatabaseHoldsWhatTheBenchmarksRead) {
  constexpr long kDivisor = 100;
  // Divided by the same divisor given to the generator, so the expected and the generated sizes
  // shrink together.
  constexpr long kLots = demo::kLargeLots / kDivisor;
  Folder f;
  auto options = Options(f.str(), 3, "2026-03-16");
  options.seed.large = true;
  options.seed.large_divisor = kDivisor;
  long last = 0;
  // Called from inside Generate. The count may repeat but not go back, and the total must be the
  // number of lots from the first call on.
  options.seed.progress = [&](long done, long total) {
    EXPECT_GE(done, last);
    EXPECT_EQ(total, kLots);
    last = done;
  };
  demo::Generate(options);
  // If progress were never reported, last would still be 0 and the checks inside the callback
  // would not have run. This line catches that case.
  EXPECT_EQ(last, kLots);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((f / "demo.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  // A connection opened directly through SQLite lacks the adapter's own functions. They must be
  // registered before a statement that uses them, even through a view, can be prepared.
  ASSERT_EQ(adodb::RegisterSqliteFunctions(db), SQLITE_OK);
  const auto count = [db](const char* sql) {
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &q, nullptr);
    // A statement that fails to prepare leaves q null. sqlite3_step then returns an error and the
    // result is -1, which satisfies none of the checks below, and finalizing a null statement does
    // nothing.
    const sqlite3_int64 n = sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int64(q, 0) : -1;
    sqlite3_finalize(q);
    return n;
  };
  EXPECT_EQ(count("SELECT COUNT(*) FROM V_MV_TROPA"), kLots);
  // The pick list's large case: 200,000 articles, and half as many pairs of
  // equivalents (the ordinary demo pairs fewer than one in four).
  const sqlite3_int64 articles = count("SELECT COUNT(*) FROM V_MA_ARTICULOS");
  // At least 2000 with the divisor of 100. It is a lower bound because the ordinary demo's
  // articles are in the same table.
  EXPECT_GE(articles, 200000 / kDivisor);
  // Measured against the articles actually found, so the ordinary ones count in the half as well.
  EXPECT_GE(count("SELECT COUNT(*) FROM b_articulos_equivalencias"), articles / 2);
  // The family tree's three levels under "9".
  EXPECT_EQ(count("SELECT COUNT(*) FROM V_TA_FAMILIAS WHERE IdFamilia LIKE '9%'"), 5000 / kDivisor);
  // The total of 50 alone would not show that the tree has depth, so this asks for families with
  // five-character codes too.
  EXPECT_GT(count("SELECT COUNT(*) FROM V_TA_FAMILIAS WHERE length(IdFamilia) = 5 AND "
                  "IdFamilia LIKE '9%'"),
            0);
  // The ARCIBA month: 100,000 vouchers.
  EXPECT_EQ(count("SELECT COUNT(*) FROM LibroIvaVentas"), 100000 / kDivisor);
  sqlite3_close(db);
}

}  // namespace
