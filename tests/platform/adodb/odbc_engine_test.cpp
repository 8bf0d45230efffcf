// The odbc engine through unixODBC and the SQLite ODBC driver (no SQL Server
// runs on these machines): the shared engine suite, and what only this engine
// does (every diagnostic in order, decimals and long text read exactly, link
// failures). The driver is registered in a private odbcinst.ini, so the tests
// do not depend on the machine's registration.
#include "platform/adodb/odbc_engine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "engine_suite.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/constants.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/fakes.h"
#include "platform/basic/runtime_error.h"
#include "support/otro_programa.h"

namespace adodb_test {
namespace {

using basic::Currency;
using basic::RuntimeError;
using basic::Variant;
namespace err = basic::err;
namespace fs = std::filesystem;

// A driver's library, or "" when it is not installed.
std::string DriverLibrary(const std::string& file) {
  for (const char* folder : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc",
                             "/usr/lib/odbc", "/usr/local/lib"}) {
    if (fs::exists(fs::path(folder) / file)) return (fs::path(folder) / file).string();
  }
  return {};
}

// Points unixODBC at an odbcinst.ini of our own naming the drivers "SQLite3"
// and "FreeTDS" (when installed). The SQLite driver is also registered as
// "Servidor": under a name that does not tell the engine it is SQLite, it
// gets every batch as it stands, as a server that speaks its own dialect
// does (SQL Server's batches, transaction statements included).
bool RegisterSqliteDriver() {
  static const bool registered = [] {
    const std::string library = DriverLibrary("libsqlite3odbc.so");
    if (library.empty()) return false;
    static TempFolder folder;
    std::ofstream ini(folder.path() / "odbcinst.ini");
    ini << "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" << library << "\n";
    ini << "[Servidor]\nDescription=SQLite3 ODBC Driver\nDriver=" << library << "\n";
    if (const std::string tds = DriverLibrary("libtdsodbc.so"); !tds.empty())
      ini << "[FreeTDS]\nDescription=FreeTDS\nDriver=" << tds << "\n";
    ini.close();
    std::ofstream(folder.path() / "odbc.ini") << "";
    setenv("ODBCSYSINI", folder.str().c_str(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
    setenv("ODBCINI", (folder.path() / "odbc.ini").c_str(), 1);
    return true;
  }();
  return registered;
}

// The driver waits a second for another connection's lock (its own default
// is minutes).
std::string OdbcString(const std::string& path) {
  return "Provider=MSDASQL;Driver={SQLite3};Database=" + path + ";Timeout=1000;";
}

// A SQLite file with `schema` run on it, opened through the driver.
std::string MakeDatabase(const std::string& folder, const std::string& schema) {
  const std::string path = (fs::path(folder) / "odbc.db").string();
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  char* message = nullptr;
  const int rc = sqlite3_exec(db, schema.c_str(), nullptr, nullptr, &message);
  const std::string text = message ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("schema: " + text);
  return OdbcString(path);
}

std::string MissingDatabase(const std::string& folder) {
  return OdbcString((fs::path(folder) / "no_existe.db").string());
}

// The suite runs only where the driver is installed.
std::vector<EngineTarget> OdbcTargets() {
  if (!RegisterSqliteDriver()) return {};
  return {EngineTarget{"odbc", MakeDatabase, MissingDatabase}};
}

INSTANTIATE_TEST_SUITE_P(Odbc, EngineSuite, ::testing::ValuesIn(OdbcTargets()), EngineTargetName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EngineSuite);

class OdbcEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RegisterSqliteDriver()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
    cn.Open(MakeDatabase(folder.str(), R"sql(
CREATE TABLE T (ID INTEGER PRIMARY KEY, NOMBRE VARCHAR(20) NOT NULL UNIQUE,
                IMPORTE DECIMAL(18,4), PRECIO MONEY, NOTA TEXT);
)sql"));
  }
  void TearDown() override {
    if (cn.State() == adodb::adStateOpen) cn.Close();
  }

  // A transaction whose rollback the driver keeps refusing past the wait,
  // and whose session it will not let go while it is open: the rollback is
  // owed. (`rechazo` must be made before, so the connection opened here
  // meets it.)
  void DejarRollbackDebido(testsupport::RollbackRechazado& rechazo) {
    cn.Close();
    cn.Open();
    cn.SetLockTimeout(1);
    cn.BeginTrans();
    cn.Execute("INSERT INTO T (ID, NOMBRE) VALUES (1, 'uno')");
    rechazo.Armar(1000);
    EXPECT_THROW(cn.RollbackTrans(), RuntimeError);
    ASSERT_TRUE(cn.InTransaction());
  }

  TempFolder folder;
  adodb::Connection cn;
};

TEST_F(OdbcEngineTest, ConstraintFailuresGiveSqlServersNumbersAndStates) {
  cn.Execute("INSERT INTO T (ID, NOMBRE) VALUES (1, 'a')");
  struct Case {
    const char* sql;
    long number;
    const char* state;
    long native;
  };
  const Case cases[] = {
      {"INSERT INTO T (ID, NOMBRE) VALUES (2, 'a')", err::kIntegrityViolation, "23000", 2627},
      {"INSERT INTO T (ID) VALUES (3)", err::kIntegrityViolation, "23000", 515},
      {"SELECT * FROM NO_EXISTE", err::kNoSuchTable, "42S02", 208},
      {"SELECT NO_EXISTE FROM T", err::kCommandError, "42S22", 207},
      {"SELEC 1", err::kCommandError, "42000", 102},
  };
  for (const auto& c : cases) {
    try {
      cn.Execute(c.sql);
      ADD_FAILURE() << "no error for " << c.sql;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), c.number) << c.sql;
      ASSERT_GE(cn.Errors().Count(), 1) << c.sql;
      const auto& first = cn.Errors()[0];
      EXPECT_EQ(first.SQLState(), c.state) << c.sql;
      EXPECT_EQ(first.NativeError(), c.native) << c.sql;
      EXPECT_EQ(first.Description().find('['), std::string::npos) << first.Description();
    }
  }
}

TEST_F(OdbcEngineTest, DecimalsAndMoneyAreReadExactlyAsCurrency) {
  // Values a double cannot hold exactly.
  cn.Execute(
      "INSERT INTO T (ID, NOMBRE, IMPORTE, PRECIO) VALUES "
      "(1, 'a', '12345678901.2345', '0.1'), (2, 'b', 0.3, '-12345678.9999')");
  auto rs = cn.Execute("SELECT IMPORTE, PRECIO FROM T ORDER BY ID");
  EXPECT_EQ(rs->Fields()[0].Type(), 131);
  EXPECT_EQ(rs->Fields()[1].Type(), adodb::adCurrency);
  EXPECT_EQ(rs->Fields()[0].Value(), Variant(Currency::FromRaw(123456789012345)));
  EXPECT_EQ(rs->Fields()[1].Value(), Variant(Currency::FromRaw(1000)));
  rs->MoveNext();
  EXPECT_EQ(rs->Fields()[0].Value(), Variant(Currency::FromRaw(3000)));
  EXPECT_EQ(rs->Fields()[1].Value(), Variant(Currency::FromRaw(-123456789999)));
}

TEST_F(OdbcEngineTest, LongTextIsReadWhole) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += static_cast<char>('a' + i % 26);
  text += "ñ€";  // multibyte characters across no particular boundary
  cn.Execute("INSERT INTO T (ID, NOMBRE, NOTA) VALUES (1, 'a', '" + text + "')");
  auto rs = cn.Execute("SELECT NOTA FROM T");
  EXPECT_EQ(rs->Fields()[0].Value(), Variant(text));
}

// Short columns are bound to buffers sized from their description; a value
// longer than its column says (the SQLite driver does not enforce sizes) is
// still read whole, next to long unbound columns, Nulls and numbers.
TEST_F(OdbcEngineTest, AValueLongerThanItsColumnIsReadWhole) {
  const std::string largo(3000, 'x');
  cn.Execute("INSERT INTO T (ID, NOMBRE, IMPORTE, NOTA) VALUES (1, '" + largo +
             "', NULL, 'nota'), (2, 'corto', 1.5, NULL), (3, 'tres', 'no es numero', '" + largo +
             largo + "')");
  auto rs = cn.Execute("SELECT ID, NOMBRE, NOTA, IMPORTE FROM T ORDER BY ID");
  const std::vector<std::vector<Variant>> esperado = {
      {Variant(int32_t{1}), Variant(largo), Variant("nota"), Variant(basic::Null)},
      {Variant(int32_t{2}), Variant("corto"), Variant(basic::Null),
       Variant(Currency::FromRaw(15000))},
      {Variant(int32_t{3}), Variant("tres"), Variant(largo + largo), Variant("no es numero")},
  };
  for (const auto& fila : esperado) {
    ASSERT_FALSE(rs->Eof());
    for (size_t c = 0; c < fila.size(); ++c) {
      EXPECT_EQ(rs->Fields()[static_cast<long>(c)].Value(), fila[c]) << "column " << c;
    }
    rs->MoveNext();
  }
  EXPECT_TRUE(rs->Eof());
}

TEST_F(OdbcEngineTest, ABatchWithQuotedSemicolonsRunsStatementByStatement) {
  cn.Execute(
      "INSERT INTO T (ID, NOMBRE) VALUES (1, 'a;b'); -- a comment; with a semicolon\n"
      "INSERT INTO T (ID, NOMBRE) VALUES (2, 'c''d;')");
  auto rs = cn.Execute("SELECT NOMBRE FROM T ORDER BY ID");
  EXPECT_EQ(rs->Fields()[0].Value(), Variant("a;b"));
  rs->MoveNext();
  EXPECT_EQ(rs->Fields()[0].Value(), Variant("c'd;"));
}

std::vector<int64_t> Ids(adodb::Connection& cn, const std::string& where = "1 = 1") {
  std::vector<int64_t> ids;
  for (auto rs = cn.Execute("SELECT ID FROM T WHERE " + where + " ORDER BY ID"); !rs->Eof();
       rs->MoveNext()) {
    ids.push_back(rs->Fields()[0].Value().ToInt64());
  }
  return ids;
}

// Another connection to the test's database: what it finds, and whether it
// can write at once (nothing of ours holds the database).
struct Vista {
  std::vector<int64_t> ids;
  bool escribe = false;
};

Vista MirarDesdeOtra(const std::string& cadena) {
  adodb::Connection otra;
  otra.Open(cadena);
  Vista vista{Ids(otra), false};
  try {
    otra.Execute("UPDATE T SET NOTA = 'otra' WHERE ID = -1");
    otra.Execute("INSERT INTO T (ID, NOMBRE) VALUES (-1, 'otra')");
    otra.Execute("DELETE FROM T WHERE ID = -1");
    vista.escribe = true;
  } catch (const RuntimeError&) {
  }
  return vista;
}

// The driver keeps refusing a rollback past the wait and will not let its
// session go with the transaction open: the rollback is owed. The next
// BeginTrans makes it first and then begins, and the new transaction
// commits alone.
TEST_F(OdbcEngineTest, BeginTransMakesAnOwedRollbackFirst) {
  testsupport::RollbackRechazado rechazo;
  basic::testing::NappingClock reloj;
  DejarRollbackDebido(rechazo);
  rechazo.Armar(0);
  EXPECT_NO_THROW(cn.BeginTrans());
  cn.Execute("INSERT INTO T (ID, NOMBRE) VALUES (2, 'dos')");
  cn.CommitTrans();
  const Vista vista = MirarDesdeOtra(cn.ConnectionString());
  EXPECT_EQ(vista.ids, std::vector<int64_t>{2});
  EXPECT_TRUE(vista.escribe);
}

// Closing a connection that still owes a rollback makes it first (asked
// again while the driver refuses): nothing of the transaction stays open in
// the driver, holding the database, nor is committed.
TEST_F(OdbcEngineTest, CloseMakesAnOwedRollbackFirst) {
  testsupport::RollbackRechazado rechazo;
  basic::testing::NappingClock reloj;
  DejarRollbackDebido(rechazo);
  rechazo.Armar(2);
  const int antes = rechazo.Rechazados();
  cn.Close();
  EXPECT_EQ(rechazo.Rechazados(), antes + 2);
  const Vista vista = MirarDesdeOtra(cn.ConnectionString());
  EXPECT_TRUE(vista.ids.empty());
  EXPECT_TRUE(vista.escribe);
}

// The driver keeps refusing the rollback past the wait and, by the ODBC
// rule, will not disconnect while its transaction is open (nor will the
// driver manager free a connection still connected): nothing can end the
// transaction. The error says so, never that the work was undone; and it is
// so: another connection finds nothing of it and cannot write. Close says
// the same and keeps the connection, owing the rollback; once the driver
// takes it, Close makes it and closes, and the database is free, with
// nothing of the transaction in it.
TEST_F(OdbcEngineTest, ARollbackNothingCanMakeIsToldAsHeld) {
  testsupport::RollbackRechazado rechazo;
  basic::testing::NappingClock reloj;
  DejarRollbackDebido(rechazo);
  ASSERT_GE(cn.Errors().Count(), 2);
  EXPECT_EQ(cn.Errors()[0L].Description(), adodb::kTextoTransaccionRetenida);
  EXPECT_TRUE(cn.RollbackOwed());
  Vista vista = MirarDesdeOtra(cn.ConnectionString());
  EXPECT_TRUE(vista.ids.empty());
  EXPECT_FALSE(vista.escribe);

  EXPECT_THROW(cn.Close(), RuntimeError);
  ASSERT_GE(cn.Errors().Count(), 2);
  EXPECT_EQ(cn.Errors()[0L].Description(), adodb::kTextoTransaccionRetenida);
  EXPECT_EQ(cn.State(), adodb::adStateOpen);
  EXPECT_FALSE(MirarDesdeOtra(cn.ConnectionString()).escribe);

  rechazo.Armar(0);
  cn.Close();
  vista = MirarDesdeOtra(cn.ConnectionString());
  EXPECT_TRUE(vista.ids.empty());
  EXPECT_TRUE(vista.escribe);
}

// A commit over an owed rollback: the driver takes the rollback at last, and
// the commit makes it and fails. Nothing of the transaction is committed,
// and nothing holds the database.
TEST_F(OdbcEngineTest, ACommitOverAnOwedRollbackMakesItAndFails) {
  testsupport::RollbackRechazado rechazo;
  basic::testing::NappingClock reloj;
  DejarRollbackDebido(rechazo);
  rechazo.Armar(0);
  EXPECT_THROW(cn.CommitTrans(), RuntimeError);
  EXPECT_FALSE(cn.InTransaction());
  const Vista vista = MirarDesdeOtra(cn.ConnectionString());
  EXPECT_TRUE(vista.ids.empty());
  EXPECT_TRUE(vista.escribe);
}

// BeginTrans inside a transaction is refused (one transaction a session),
// and the refusal leaves the caller's transaction as it was: still open, and
// what runs next is committed with it.
TEST_F(OdbcEngineTest, ARefusedNestedBeginTransLeavesTheOuterTransactionAsItWas) {
  cn.BeginTrans();
  cn.Execute("INSERT INTO T (ID, NOMBRE) VALUES (1, 'uno')");
  EXPECT_THROW(cn.BeginTrans(), RuntimeError);
  EXPECT_TRUE(cn.InTransaction());
  cn.Execute("INSERT INTO T (ID, NOMBRE) VALUES (2, 'dos')");
  cn.CommitTrans();
  EXPECT_FALSE(cn.InTransaction());
  const Vista vista = MirarDesdeOtra(cn.ConnectionString());
  EXPECT_EQ(vista.ids, (std::vector<int64_t>{1, 2}));
  EXPECT_TRUE(vista.escribe);
}

// A driver that gets batches as they stand (SQL Server's) receives the
// statement script's transaction words through the layer: BEGIN TRANSACTION
// begins the layer's transaction, and what follows it in the batch runs
// inside; COMMIT TRANSACTION and ROLLBACK TRANSACTION end it as CommitTrans
// and RollbackTrans do. A commit that another program's reader refuses is
// rolled back: nothing of it is committed later, and nothing holds the
// database.
TEST_F(OdbcEngineTest, TheScriptsTransactionWordsGoThroughTheLayer) {
  const std::string ruta = (fs::path(folder.str()) / "odbc.db").string();
  adodb::Connection servidor;
  servidor.Open("Provider=MSDASQL;Driver={Servidor};Database=" + ruta + ";Timeout=100;");
  const auto lote = [](int id) {
    return "BEGIN TRANSACTION \r\rINSERT INTO T (ID, NOMBRE) VALUES (" + std::to_string(id) +
           ", 'n" + std::to_string(id) + "')\r";
  };
  testsupport::LectorAbierto lector(ruta);

  servidor.Execute(lote(5));
  EXPECT_TRUE(servidor.InTransaction());
  lector.Leer();
  EXPECT_THROW(servidor.Execute("COMMIT TRANSACTION"), RuntimeError);
  lector.Soltar();
  EXPECT_FALSE(servidor.InTransaction());
  Vista vista = MirarDesdeOtra(cn.ConnectionString());
  EXPECT_TRUE(vista.ids.empty());
  EXPECT_TRUE(vista.escribe);

  servidor.Execute(lote(6));
  servidor.Execute("ROLLBACK TRANSACTION");
  servidor.Execute(lote(7));
  servidor.Execute("COMMIT TRANSACTION");
  EXPECT_FALSE(servidor.InTransaction());
  EXPECT_THROW(servidor.Execute("COMMIT TRANSACTION"), RuntimeError);
  vista = MirarDesdeOtra(cn.ConnectionString());
  EXPECT_EQ(vista.ids, std::vector<int64_t>{7});
  EXPECT_TRUE(vista.escribe);
}

// A SQL Server that does not answer gives the link failure, with every
// diagnostic in order, never a hang: nothing listening on a port of this
// machine, and a named instance no browser service answers for.
TEST(OdbcLinkTest, AnUnreachableServerIsALinkFailure) {
  if (!RegisterSqliteDriver() || DriverLibrary("libtdsodbc.so").empty())
    GTEST_SKIP() << "the FreeTDS driver is not installed";
  for (const char* server : {"127.0.0.1,1", "127.0.0.1\\NOEXISTE"}) {
    adodb::Connection cn;
    cn.SetConnectionTimeout(5);
    try {
      cn.Open(std::string("PROVIDER=SQLOLEDB;Server=") + server + ";Database =db;UId=u;Pwd=p;");
      ADD_FAILURE() << "opened " << server;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), err::kUnspecified) << server;
      ASSERT_GE(cn.Errors().Count(), 1) << server;
      for (const auto& error : cn.Errors()) {
        EXPECT_EQ(error.SQLState().substr(0, 2), "08") << error.Description();
        EXPECT_EQ(error.NativeError(), 11) << error.Description();
        EXPECT_EQ(error.Description().find("[unixODBC]"), std::string::npos);
      }
    }
  }
}

}  // namespace
}  // namespace adodb_test
