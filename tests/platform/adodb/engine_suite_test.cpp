// The behaviour every engine shows through Connection and Recordset.
#include "engine_suite.h"

#include <sqlite3.h>

#include <functional>
#include <random>

#include "platform/adodb/constants.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/fakes.h"
#include "platform/basic/paths.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"
#include "support/file_size_limit.h"
#include "support/otro_programa.h"

namespace adodb_test {
namespace {

using adodb::Recordset;
using basic::Currency;
using basic::Date;
using basic::RuntimeError;
using basic::Variant;
namespace err = basic::err;

std::string Show(const Variant& v) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) return "<empty>";
        if constexpr (std::is_same_v<T, basic::NullValue>) return "<null>";
        if constexpr (std::is_same_v<T, bool>) return x ? "true" : "false";
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) return std::to_string(x);
        if constexpr (std::is_same_v<T, double>) return std::to_string(x);
        if constexpr (std::is_same_v<T, Currency>) return x.ToInvariantString();
        if constexpr (std::is_same_v<T, Date>) return x.ToIso();
        if constexpr (std::is_same_v<T, std::string>) return x;
      },
      v.storage());
}

// Runs `f`, which must raise `number`; returns the error.
template <class F>
RuntimeError Raised(F&& f, long number) {
  try {
    f();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), number) << e.Description();
    return e;
  }
  ADD_FAILURE() << "no error raised, expected " << number;
  return RuntimeError(0, "");
}

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::string EngineTargetName(const ::testing::TestParamInfo<EngineTarget>& info) {
  return info.param.name;
}

const std::string& EngineSuiteSchema() {
  static const std::string schema = R"sql(
CREATE TABLE CLIENTES (
  CODIGO INTEGER PRIMARY KEY,
  NOMBRE VARCHAR(40) NOT NULL,
  SALDO  DECIMAL(18,4) NULL,
  ALTA   DATETIME NULL,
  ACTIVO BIT NULL,
  NOTA   VARCHAR(100) NULL
);
CREATE TABLE PEDIDOS (
  ID      INTEGER PRIMARY KEY,
  CLIENTE INTEGER NOT NULL REFERENCES CLIENTES (CODIGO),
  IMPORTE DECIMAL(18,4) NULL
);
INSERT INTO CLIENTES VALUES (1, 'Ana', 1234.5678, '2026-03-16 09:05:07', 1, NULL);
INSERT INTO CLIENTES VALUES (2, 'Bruno', -0.0001, '2025-12-31 00:00:00', 0, '');
INSERT INTO CLIENTES VALUES (3, 'Carla', NULL, NULL, NULL, 'nota');
INSERT INTO PEDIDOS VALUES (10, 1, 100.5);
INSERT INTO PEDIDOS VALUES (11, 1, 200.25);
INSERT INTO PEDIDOS VALUES (12, 2, 0.0001);
)sql";
  return schema;
}

TempFolder::TempFolder() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("utb_adodb_" + std::to_string(rd()) + "_" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void EngineSuite::SetUp() {
  folder_ = std::make_unique<TempFolder>();
  basic::SetDataFolder(folder_->str());
  connection_string_ = GetParam().make_database(folder_->str(), EngineSuiteSchema());
  cn.Open(connection_string_);
}

void EngineSuite::TearDown() {
  if (cn.State() == adodb::adStateOpen) cn.Close();
  basic::SetDataFolder("");
  folder_.reset();
}

std::vector<std::string> EngineSuite::Rows(const std::string& sql) {
  std::vector<std::string> rows;
  auto rs = cn.Execute(sql);
  while (!rs->Eof()) {
    std::string row;
    for (auto& f : rs->Fields()) {
      if (!row.empty()) row += "|";
      row += Show(f.Value());
    }
    rows.push_back(row);
    rs->MoveNext();
  }
  return rows;
}

std::string EngineSuite::DatabaseFile() const {
  for (const auto& entry : std::filesystem::directory_iterator(folder_->path())) {
    if (entry.path().extension() == ".db") return entry.path().string();
  }
  return {};
}

long EngineSuite::Count(const std::string& table) {
  auto rs = cn.Execute("SELECT COUNT(*) AS N FROM " + table);
  return static_cast<long>(rs->Fields()[0].Value().ToInt64());
}

// ------------------------------------------------------------ open and close

TEST_P(EngineSuite, OpenAndCloseFollowTheObjectStates) {
  EXPECT_EQ(cn.State(), adodb::adStateOpen);
  EXPECT_EQ(cn.ConnectionString(), connection_string_);
  cn.Errors().Clear();
  Raised([&] { cn.Open(connection_string_); }, err::kObjectOpen);
  EXPECT_EQ(cn.Errors().Count(), 0) << "the layer's own errors are not provider errors";

  cn.Close();
  EXPECT_EQ(cn.State(), adodb::adStateClosed);
  Raised([&] { cn.Close(); }, err::kObjectClosed);
  Raised([&] { cn.Execute("SELECT 1"); }, err::kNoConnection);
  Recordset rs;
  Raised([&] { rs.Open("SELECT * FROM CLIENTES", cn); }, err::kNoConnection);

  // Open() without a string reopens with the one kept.
  cn.Open();
  EXPECT_EQ(Count("CLIENTES"), 3);
}

TEST_P(EngineSuite, AMissingDatabaseFailsWithErrorsAndCreatesNothing) {
  const auto before = FolderEntries(folder_->path());
  adodb::Connection other;
  const RuntimeError e =
      Raised([&] { other.Open(GetParam().missing_database(folder_->str())); }, err::kUnspecified);
  EXPECT_FALSE(e.Description().empty());
  ASSERT_GE(other.Errors().Count(), 1);
  EXPECT_EQ(other.Errors()[0].Number(), err::kUnspecified);
  EXPECT_EQ(other.State(), adodb::adStateClosed);
  EXPECT_EQ(FolderEntries(folder_->path()), before);
}

// ------------------------------------------------------------------ batches

TEST_P(EngineSuite, ABatchRunsEveryStatementAndReturnsTheFirstRows) {
  struct Case {
    const char* name;
    std::string batch;
  };
  const std::vector<Case> cases = {
      {"line breaks",
       "INSERT INTO PEDIDOS (ID, CLIENTE, IMPORTE) VALUES (20, 3, 1)\r\n"
       "UPDATE PEDIDOS SET IMPORTE = 2 WHERE ID = 20\r\n"
       "SELECT ID, IMPORTE FROM PEDIDOS WHERE ID = 20\r\n"
       "DELETE FROM PEDIDOS WHERE ID = 20"},
      {"semicolons",
       "INSERT INTO PEDIDOS (ID, CLIENTE, IMPORTE) VALUES (20, 3, 1); "
       "UPDATE PEDIDOS SET IMPORTE = 2 WHERE ID = 20; "
       "SELECT ID, IMPORTE FROM PEDIDOS WHERE ID = 20; "
       "DELETE FROM PEDIDOS WHERE ID = 20;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    long affected = 0;
    auto rs = cn.Execute(c.batch, &affected);
    EXPECT_EQ(affected, 3);
    ASSERT_EQ(rs->State(), adodb::adStateOpen);
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(Show(rs->Fields()["ID"].Value()), "20");
    EXPECT_EQ(Show(rs->Fields()["IMPORTE"].Value()), "2");
    EXPECT_EQ(Count("PEDIDOS"), 3);
  }
}

TEST_P(EngineSuite, AnEmptyStatementIsRefused) {
  Raised([&] { cn.Execute("  \r\n"); }, adodb::kNoCommandText);
  ASSERT_EQ(cn.Errors().Count(), 1);
  Recordset rs;
  Raised([&] { rs.Open("", cn); }, adodb::kNoCommandText);
  EXPECT_EQ(rs.State(), adodb::adStateClosed);
}

TEST_P(EngineSuite, AStatementWithoutRowsGivesAClosedRecordset) {
  long affected = 0;
  auto rs = cn.Execute("UPDATE CLIENTES SET NOTA = 'x' WHERE CODIGO > 1", &affected);
  EXPECT_EQ(rs->State(), adodb::adStateClosed);
  EXPECT_EQ(affected, 2);
  cn.Execute("SELECT * FROM CLIENTES", &affected);
  EXPECT_EQ(affected, -1);
}

// A guard that does not hold skips exactly what it guards: one statement,
// a BEGIN ... END block, or a guard with its own statement.
TEST_P(EngineSuite, AGuardSkipsExactlyWhatItGuards) {
  auto insert = [](int id) {
    return " INSERT INTO PEDIDOS (ID, CLIENTE, IMPORTE) VALUES (" + std::to_string(id) + ", 1, 1) ";
  };
  struct Case {
    const char* name;
    std::string batch;
    std::vector<std::string> ids;
  };
  const std::vector<Case> cases = {
      {"one statement", "IF 1 = 0" + insert(50) + insert(51), {"51"}},
      {"a block", "IF 1 = 0 BEGIN" + insert(50) + insert(52) + "END" + insert(51), {"51"}},
      {"a guarded guard", "IF 1 = 0 IF 1 = 1" + insert(50) + insert(51), {"51"}},
      {"a guard that holds around one that does not",
       "IF 1 = 1 IF 1 = 0" + insert(50) + insert(51),
       {"51"}},
      {"a guarded block inside a skipped block",
       "IF 1 = 0 BEGIN IF 1 = 1 BEGIN" + insert(50) + "END" + insert(52) + "END" + insert(51),
       {"51"}},
      {"both run", "IF 1 = 1" + insert(50) + insert(51), {"50", "51"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cn.Execute(c.batch);
    EXPECT_EQ(Rows("SELECT ID FROM PEDIDOS WHERE ID >= 50 ORDER BY ID"), c.ids);
    cn.Execute("DELETE FROM PEDIDOS WHERE ID >= 50");
  }
}

// ------------------------------------------------------------- transactions

TEST_P(EngineSuite, TransactionsCommitAndRollBack) {
  cn.BeginTrans();
  cn.Execute("INSERT INTO PEDIDOS (ID, CLIENTE, IMPORTE) VALUES (30, 1, 1)");
  cn.RollbackTrans();
  EXPECT_EQ(Count("PEDIDOS"), 3);

  cn.BeginTrans();
  cn.Execute("INSERT INTO PEDIDOS (ID, CLIENTE, IMPORTE) VALUES (30, 1, 1)");
  cn.CommitTrans();
  EXPECT_EQ(Count("PEDIDOS"), 4);
}

// As the statement script runs: the transaction opened by one batch, a
// failure inside it, and the rollback sent as a batch of its own.
TEST_P(EngineSuite, AFailedScriptIsRolledBackByTheNextBatch) {
  EXPECT_THROW(cn.Execute("BEGIN TRANSACTION \r\r"
                          "INSERT INTO PEDIDOS (ID, CLIENTE, IMPORTE) VALUES (40, 1, 1)\r"
                          "INSERT INTO PEDIDOS (ID, CLIENTE, IMPORTE) VALUES (40, 1, 1)\r"),
               RuntimeError);
  cn.Execute("ROLLBACK TRANSACTION");
  EXPECT_EQ(Count("PEDIDOS"), 3);
  Raised([&] { cn.Execute("ROLLBACK TRANSACTION"); }, err::kCommandError);
}

// What another program on the same file finds: the rows of a count and
// whether it can write at once (no transaction of ours holds the lock).
struct VistaDeOtro {
  long pedidos = -1;
  bool puede_escribir = false;
};

VistaDeOtro MirarDesdeOtro(const std::string& connection_string, const std::string& where) {
  adodb::Connection otra;
  otra.Open(connection_string);
  otra.SetLockTimeout(1);
  VistaDeOtro vista;
  auto rs = otra.Execute("SELECT COUNT(*) AS N FROM PEDIDOS WHERE " + where);
  vista.pedidos = static_cast<long>(rs->Fields()[0].Value().ToInt64());
  try {
    otra.Execute("UPDATE CLIENTES SET NOTA = 'otro' WHERE CODIGO = 3");
    vista.puede_escribir = true;
  } catch (const RuntimeError&) {
  }
  otra.Close();
  return vista;
}

// A reader of another program holds its read transaction across our COMMIT:
// the commit is refused after the lock wait and rolled back, so nothing of it
// is left open to be committed by a later, unrelated transaction; the next
// BeginTrans starts a transaction of its own, and that one commits.
TEST_P(EngineSuite, ARefusedCommitIsRolledBackAndTheNextTransactionCommits) {
  cn.SetLockTimeout(1);
  testsupport::LectorAbierto lector(DatabaseFile());
  cn.BeginTrans();
  cn.Execute("INSERT INTO PEDIDOS (ID, CLIENTE, IMPORTE) VALUES (60, 1, 1)");
  lector.Leer();
  EXPECT_THROW(cn.CommitTrans(), RuntimeError);
  ASSERT_GE(cn.Errors().Count(), 1);
  lector.Soltar();

  VistaDeOtro vista = MirarDesdeOtro(connection_string_, "ID = 60");
  EXPECT_EQ(vista.pedidos, 0);
  EXPECT_TRUE(vista.puede_escribir);

  cn.BeginTrans();
  cn.Execute("INSERT INTO PEDIDOS (ID, CLIENTE, IMPORTE) VALUES (61, 1, 1)");
  cn.CommitTrans();
  cn.Close();
  EXPECT_EQ(MirarDesdeOtro(connection_string_, "ID IN (60, 61)").pedidos, 1);
  EXPECT_EQ(MirarDesdeOtro(connection_string_, "ID = 61").pedidos, 1);
}

// A ROLLBACK the engine refuses is asked again before the call returns, for
// up to the lock time-out: by then another program can write, so no message
// that follows is ever shown while the transaction holds its locks, and
// nothing of it is ever committed. Refused past the wait, the embedded engine
// drops its session (which undoes the transaction) and goes on with a new
// one; a driver that will not let its session go while its transaction is
// open still owes the rollback, makes it before the next statement runs, and
// that statement is then committed on its own.
TEST_P(EngineSuite, ARefusedRollbackIsMadeBeforeTheCallReturns) {
  const bool embebido = GetParam().name == "sqlite";
  struct Caso {
    const char* nombre;
    int rechazos;
    bool dentro;  // the rollback gets through within the wait
  };
  for (const Caso& caso :
       {Caso{"refused twice", 2, true}, Caso{"refused past the wait", 1000, false}}) {
    SCOPED_TRACE(caso.nombre);
    testsupport::RollbackRechazado rechazo;
    cn.Close();
    cn.Open(connection_string_);
    cn.SetLockTimeout(1);
    basic::testing::NappingClock reloj;
    cn.BeginTrans();
    cn.Execute("INSERT INTO PEDIDOS (ID, CLIENTE, IMPORTE) VALUES (70, 1, 1)");
    rechazo.Armar(caso.rechazos);
    if (caso.dentro) {
      EXPECT_NO_THROW(cn.RollbackTrans());
      EXPECT_EQ(rechazo.Rechazados(), caso.rechazos);
      EXPECT_LT(reloj.Ms(), 1000);
    } else {
      EXPECT_THROW(cn.RollbackTrans(), RuntimeError);
      EXPECT_GE(reloj.Ms(), 1000);
      EXPECT_LT(reloj.Ms(), 1100);  // one wait of the lock time-out
    }
    const bool libre = caso.dentro || embebido;
    EXPECT_EQ(cn.InTransaction(), !libre);
    if (libre) {
      const VistaDeOtro vista = MirarDesdeOtro(connection_string_, "ID = 70");
      EXPECT_EQ(vista.pedidos, 0);
      EXPECT_TRUE(vista.puede_escribir);
    }
    rechazo.Armar(0);
    cn.Execute("INSERT INTO PEDIDOS (ID, CLIENTE, IMPORTE) VALUES (71, 1, 1)");
    EXPECT_FALSE(cn.InTransaction());
    const VistaDeOtro vista = MirarDesdeOtro(connection_string_, "ID IN (70, 71)");
    EXPECT_EQ(vista.pedidos, 1);
    EXPECT_TRUE(vista.puede_escribir);
    EXPECT_EQ(MirarDesdeOtro(connection_string_, "ID = 71").pedidos, 1);
    EXPECT_THROW(cn.CommitTrans(), RuntimeError);
    cn.Execute("DELETE FROM PEDIDOS WHERE ID = 71");
  }
}

// A routine that runs inside its caller's transaction ends only its own
// level. Its rollback (the statement script's, after a failure) undoes the
// whole transaction at once, but leaves it to the caller, as one that failed
// as a whole: the caller's next statement is refused instead of being
// committed on its own, its commit fails, and its rollback succeeds. Nothing
// of either is ever committed.
TEST_P(EngineSuite, ANestedRollbackLeavesTheTransactionToItsCaller) {
  cn.SetLockTimeout(1);
  const std::string insertar = "INSERT INTO PEDIDOS (ID, CLIENTE, IMPORTE) VALUES (";
  for (const bool confirmar : {true, false}) {
    SCOPED_TRACE(confirmar ? "the caller commits" : "the caller rolls back");
    cn.BeginTrans();
    cn.Execute(insertar + "90, 1, 1)");
    cn.Execute("BEGIN TRANSACTION");
    cn.Execute(insertar + "91, 1, 1)");
    cn.Execute("ROLLBACK TRANSACTION");
    EXPECT_TRUE(cn.InTransaction());
    const VistaDeOtro vista = MirarDesdeOtro(connection_string_, "ID >= 90");
    EXPECT_EQ(vista.pedidos, 0);
    EXPECT_TRUE(vista.puede_escribir);
    EXPECT_THROW(cn.Execute(insertar + "92, 1, 1)"), RuntimeError);
    if (confirmar) {
      EXPECT_THROW(cn.CommitTrans(), RuntimeError);
    } else {
      EXPECT_NO_THROW(cn.RollbackTrans());
    }
    EXPECT_FALSE(cn.InTransaction());
    EXPECT_EQ(MirarDesdeOtro(connection_string_, "ID >= 90").pedidos, 0);
  }
  cn.Execute(insertar + "93, 1, 1)");
  EXPECT_EQ(MirarDesdeOtro(connection_string_, "ID >= 90").pedidos, 1);
}

// A write inside a transaction fails on a full disk and the engine rolls
// the whole transaction back on its own: the transaction fails as a whole.
// The statement after the failure is refused instead of being committed
// alone; the caller's commit then fails and its rollback succeeds; the
// connection goes on.
TEST_P(EngineSuite, ATransactionTheEngineEndsOnItsOwnFailsAsAWhole) {
  struct Caso {
    bool confirmar;  // the caller commits (else rolls back)
    int id;
  };
  for (const Caso& caso : {Caso{true, 80}, Caso{false, 82}}) {
    SCOPED_TRACE(caso.confirmar ? "commit" : "rollback");
    const std::string insertar = "INSERT INTO PEDIDOS (ID, CLIENTE, IMPORTE) VALUES (";
    cn.BeginTrans();
    cn.Execute(insertar + std::to_string(caso.id) + ", 1, 1)");
    {
      // Files of this process cannot grow: the journal of the next page
      // cannot be written.
      testsupport::LimiteTamanoArchivo disco_lleno(1);
      EXPECT_THROW(cn.Execute("UPDATE CLIENTES SET NOTA = 'x' WHERE CODIGO = 1"), RuntimeError);
    }
    EXPECT_THROW(cn.Execute(insertar + std::to_string(caso.id + 1) + ", 1, 1)"), RuntimeError);
    if (caso.confirmar) {
      EXPECT_THROW(cn.CommitTrans(), RuntimeError);
    } else {
      EXPECT_NO_THROW(cn.RollbackTrans());
    }
  }
  cn.Execute("INSERT INTO PEDIDOS (ID, CLIENTE, IMPORTE) VALUES (84, 1, 1)");
  EXPECT_EQ(Rows("SELECT ID FROM PEDIDOS WHERE ID >= 80"), std::vector<std::string>{"84"});
  EXPECT_EQ(MirarDesdeOtro(connection_string_, "ID >= 80").pedidos, 1);
}

// A routine running a level below its caller meets a failure after which
// the engine ends the whole transaction on its own: a full disk, or a
// trigger that rolls it back. The routine's own rollback closes only its
// level; the transaction stays its caller's, failed as a whole: the caller's
// next statement is refused instead of being committed on its own, its
// commit fails and its rollback succeeds. Nothing of either is ever
// committed, and nothing holds the database afterwards.
TEST_P(EngineSuite, ANestedLevelWhoseTransactionTheEngineEndedKeepsItsDepth) {
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DatabaseFile().c_str(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db,
                                "CREATE TRIGGER PEDIDO_RECHAZADO BEFORE INSERT ON PEDIDOS "
                                "WHEN NEW.ID = 97 BEGIN SELECT RAISE(ROLLBACK, 'rechazado'); END",
                                nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK);
  }
  const std::string insertar = "INSERT INTO PEDIDOS (ID, CLIENTE, IMPORTE) VALUES (";
  struct Caso {
    const char* nombre;
    bool disparador;  // else a full disk
    bool confirmar;   // the caller commits (else rolls back)
  };
  for (const Caso& caso :
       {Caso{"full disk, commit", false, true}, Caso{"full disk, rollback", false, false},
        Caso{"trigger, commit", true, true}, Caso{"trigger, rollback", true, false}}) {
    SCOPED_TRACE(caso.nombre);
    cn.BeginTrans();
    cn.Execute(insertar + "90, 1, 1)");
    cn.Execute("BEGIN TRANSACTION");
    cn.Execute(insertar + "91, 1, 1)");
    if (caso.disparador) {
      EXPECT_THROW(cn.Execute(insertar + "97, 1, 1)"), RuntimeError);
    } else {
      testsupport::LimiteTamanoArchivo disco_lleno(1);
      EXPECT_THROW(cn.Execute("UPDATE CLIENTES SET NOTA = 'x' WHERE CODIGO = 1"), RuntimeError);
    }
    EXPECT_NO_THROW(cn.Execute("ROLLBACK TRANSACTION"));
    EXPECT_TRUE(cn.InTransaction());
    EXPECT_THROW(cn.Execute(insertar + "92, 1, 1)"), RuntimeError);
    if (caso.confirmar) {
      EXPECT_THROW(cn.CommitTrans(), RuntimeError);
    } else {
      EXPECT_NO_THROW(cn.RollbackTrans());
    }
    EXPECT_FALSE(cn.InTransaction());
    const VistaDeOtro vista = MirarDesdeOtro(connection_string_, "ID >= 90");
    EXPECT_EQ(vista.pedidos, 0);
    EXPECT_TRUE(vista.puede_escribir);
  }
  cn.Execute(insertar + "93, 1, 1)");
  EXPECT_EQ(MirarDesdeOtro(connection_string_, "ID >= 90").pedidos, 1);
}

// -------------------------------------------------------- the Errors rule

TEST_P(EngineSuite, ErrorsHoldTheLastFailureUntilCleared) {
  EXPECT_THROW(cn.Execute("SELECT * FROM NO_EXISTE"), RuntimeError);
  ASSERT_EQ(cn.Errors().Count(), 1);
  const std::string first = cn.Errors()[0].Description();
  EXPECT_NE(first.find("NO_EXISTE"), std::string::npos) << first;
  EXPECT_EQ(first.find("[unixODBC]"), std::string::npos) << first;

  // Successful operations leave the collection alone.
  cn.Execute("UPDATE CLIENTES SET NOTA = 'y' WHERE CODIGO = 1");
  auto rs = cn.Execute("SELECT * FROM CLIENTES");
  ASSERT_EQ(cn.Errors().Count(), 1);
  EXPECT_EQ(cn.Errors()[0].Description(), first);

  // The next failure replaces it.
  EXPECT_THROW(cn.Execute("SELECT NO_COLUMNA FROM CLIENTES"), RuntimeError);
  ASSERT_EQ(cn.Errors().Count(), 1);
  EXPECT_NE(cn.Errors()[0].Description(), first);

  cn.Errors().Clear();
  EXPECT_EQ(cn.Errors().Count(), 0);
  Raised([&] { cn.Errors().Item(0); }, err::kItemNotFound);
}

TEST_P(EngineSuite, FailuresCarryTheirNumbersAndStates) {
  struct Case {
    const char* sql;
    long number;
    const char* state;
    long native;
  };
  const std::vector<Case> cases = {
      {"INSERT INTO CLIENTES (CODIGO, NOMBRE) VALUES (1, 'Otra')", err::kIntegrityViolation,
       "23000", 2627},
      {"INSERT INTO CLIENTES (CODIGO, NOMBRE) VALUES (9, NULL)", err::kIntegrityViolation, "23000",
       515},
      {"INSERT INTO PEDIDOS (ID, CLIENTE) VALUES (50, 99)", err::kIntegrityViolation, "23000", 547},
      {"SELECT * FROM NO_EXISTE", err::kNoSuchTable, "42S02", 208},
      {"SELECT NO_COLUMNA FROM CLIENTES", err::kCommandError, "42S22", 207},
      {"SELECT * FROM CLIENTES WHERE", err::kCommandError, "42000", 102},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    Raised([&] { cn.Execute(c.sql); }, c.number);
    ASSERT_GE(cn.Errors().Count(), 1);
    EXPECT_EQ(cn.Errors()[0].Number(), c.number);
    EXPECT_EQ(cn.Errors()[0].SQLState(), c.state);
    if (GetParam().server_numbers) {
      EXPECT_EQ(cn.Errors()[0].NativeError(), c.native);
    }
  }
  EXPECT_EQ(Count("CLIENTES"), 3);
  EXPECT_EQ(Count("PEDIDOS"), 3);
}

// SQLite's own texts for another program's lock, a full disk and a database
// that cannot be written reach the operator in Spanish, on either engine;
// their numbers and states stay what they were.
TEST_P(EngineSuite, TheLockAFullDiskAndAReadOnlyDatabaseAreToldInSpanish) {
  const bool embebido = GetParam().name == "sqlite";
  struct Caso {
    const char* nombre;
    std::function<void()> preparar;
    std::string sql;
    const char* ingles;
    const char* castellano;
    long numero;  // embedded engine; through the driver always -2147467259
    const char* estado;
    long nativo;      // embedded engine
    long nativoOdbc;  // the driver's
  };
  testsupport::LectorAbierto lector(DatabaseFile());
  const std::vector<Caso> casos = {
      {"lock", [&] { lector.Leer(); }, "INSERT INTO CLIENTES (CODIGO, NOMBRE) VALUES (80, 'a')",
       "database is locked", "usada por otro programa o puesto de trabajo", err::kTimeout, "HYT00",
       1222, 5},
      {"read only", [&] { cn.Execute("PRAGMA query_only = 1"); },
       "INSERT INTO CLIENTES (CODIGO, NOMBRE) VALUES (81, 'a')",
       "attempt to write a readonly database", "es de solo lectura", err::kUnspecified, "HY000", 0,
       8},
      {"full disk", [&] { cn.Execute("PRAGMA max_page_count = 1"); },
       "INSERT INTO CLIENTES (CODIGO, NOMBRE) VALUES (82, '" + std::string(20000, 'x') + "')",
       "database or disk is full", "el disco están llenos", err::kUnspecified, "HY000", 0, 13},
  };
  cn.SetLockTimeout(1);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    cn.Close();
    cn.Open(connection_string_);
    cn.SetLockTimeout(1);
    c.preparar();
    const RuntimeError e =
        Raised([&] { cn.Execute(c.sql); }, embebido ? c.numero : err::kUnspecified);
    lector.Soltar();
    ASSERT_GE(cn.Errors().Count(), 1);
    for (const std::string& texto : {e.Description(), cn.Errors()[0].Description()}) {
      EXPECT_NE(texto.find(c.castellano), std::string::npos) << texto;
      EXPECT_EQ(texto.find(c.ingles), std::string::npos) << texto;
    }
    EXPECT_EQ(cn.Errors()[0].SQLState(), embebido ? c.estado : "HY000");
    EXPECT_EQ(cn.Errors()[0].NativeError(), embebido ? c.nativo : c.nativoOdbc);
  }
  EXPECT_EQ(Count("CLIENTES"), 3);
}

// ------------------------------------------------------------------ values

TEST_P(EngineSuite, NullEmptyTextAndEmptyStayApart) {
  EXPECT_EQ(Rows("SELECT NOTA FROM CLIENTES ORDER BY CODIGO"),
            (std::vector<std::string>{"<null>", "", "nota"}));
  auto rs = cn.Execute("SELECT NOTA FROM CLIENTES WHERE CODIGO = 2");
  EXPECT_TRUE(rs->Fields()["NOTA"].Value().IsString());
  EXPECT_FALSE(rs->Fields()["NOTA"].Value().IsNull());

  // Writing Empty or Null stores Null; "" stays "".
  Recordset w;
  w.Open("SELECT * FROM CLIENTES ORDER BY CODIGO", cn, adodb::adOpenDynamic,
         adodb::adLockOptimistic);
  w.Fields()["NOTA"].SetValue(Variant(""));
  w.Update();
  w.MoveNext();
  w.Fields()["NOTA"].SetValue(Variant());
  w.Update();
  w.MoveNext();
  w.Fields()["NOTA"].SetValue(Variant(basic::Null));
  w.Update();
  EXPECT_EQ(
      Rows("SELECT CASE WHEN NOTA IS NULL THEN 'null' ELSE '[' || NOTA || ']' END FROM CLIENTES "
           "ORDER BY CODIGO"),
      (std::vector<std::string>{"[]", "null", "null"}));
}

TEST_P(EngineSuite, CurrencyRoundTripsExactly) {
  const std::vector<std::string> amounts = {
      "0.0001", "-0.0001", "1234.5678", "-98765.4321", "12345678901.2345", "0", "7"};
  Recordset w;
  w.Open("SELECT * FROM PEDIDOS", cn, adodb::adOpenDynamic, adodb::adLockOptimistic);
  int id = 100;
  for (const auto& text : amounts) {
    w.AddNew();
    w.Fields()["ID"].SetValue(Variant(int32_t{id++}));
    w.Fields()["CLIENTE"].SetValue(Variant(int32_t{3}));
    w.Fields()["IMPORTE"].SetValue(Variant(*Currency::ParseInvariant(text)));
    w.Update();
  }
  auto rs = cn.Execute("SELECT IMPORTE FROM PEDIDOS WHERE ID >= 100 ORDER BY ID");
  EXPECT_EQ(rs->Fields()[0].Type() == adodb::adNumeric ||
                rs->Fields()[0].Type() == adodb::adDecimal ||
                rs->Fields()[0].Type() == adodb::adCurrency,
            true);
  for (const auto& text : amounts) {
    ASSERT_FALSE(rs->Eof());
    const Variant& v = rs->Fields()[0].Value();
    ASSERT_EQ(v.Type(), basic::VarType::Currency) << text;
    EXPECT_EQ(v.AsCurrency(), *Currency::ParseInvariant(text));
    rs->MoveNext();
  }
  // Amounts written as statement literals read back the same.
  cn.Execute("UPDATE PEDIDOS SET IMPORTE = 4567.8901 WHERE ID = 10");
  EXPECT_EQ(Rows("SELECT IMPORTE FROM PEDIDOS WHERE ID = 10"),
            std::vector<std::string>{"4567.8901"});
}

TEST_P(EngineSuite, DatesComeBackAsDates) {
  auto rs = cn.Execute("SELECT ALTA FROM CLIENTES WHERE CODIGO = 1");
  const int type = rs->Fields()["ALTA"].Type();
  EXPECT_TRUE(type == adodb::adDBTimeStamp || type == adodb::adDate) << type;
  ASSERT_EQ(rs->Fields()["ALTA"].Value().Type(), basic::VarType::Date);
  EXPECT_EQ(rs->Fields()["ALTA"].Value().AsDate(), *Date::FromParts(2026, 3, 16, 9, 5, 7));

  Recordset w;
  w.Open("SELECT * FROM CLIENTES WHERE CODIGO = 3", cn, adodb::adOpenDynamic,
         adodb::adLockOptimistic);
  w.Fields()["ALTA"].SetValue(Variant(*Date::FromParts(2024, 2, 29, 23, 59, 58)));
  w.Update();
  EXPECT_EQ(Rows("SELECT ALTA FROM CLIENTES WHERE CODIGO = 3"),
            std::vector<std::string>{"2024-02-29 23:59:58"});
}

TEST_P(EngineSuite, FieldsAreFoundByNameInAnyCaseAndByIndex) {
  auto rs = cn.Execute("SELECT CODIGO, NOMBRE, SALDO, ACTIVO FROM CLIENTES ORDER BY CODIGO");
  adodb::Fields& f = rs->Fields();
  ASSERT_EQ(f.Count(), 4);
  EXPECT_EQ(&f["nombre"], &f[1]);
  EXPECT_EQ(&f.Item(Variant("Saldo")), &f.Item(Variant(int32_t{2})));
  EXPECT_EQ(f["NOMBRE"].Type(), adodb::adVarChar);
  EXPECT_EQ(f["NOMBRE"].DefinedSize(), 40);
  EXPECT_EQ(f["CODIGO"].Type(), adodb::adInteger);
  EXPECT_EQ(f["ACTIVO"].Type(), adodb::adBoolean);
  EXPECT_EQ(f["ACTIVO"].Value(), Variant(true));
  Raised([&] { f["NO_CAMPO"]; }, err::kItemNotFound);
  Raised([&] { f[4]; }, err::kItemNotFound);
}

// --------------------------------------------------------------- navigation

TEST_P(EngineSuite, NavigationKeepsBofAndEof) {
  auto empty = cn.Execute("SELECT * FROM CLIENTES WHERE CODIGO = 0");
  EXPECT_TRUE(empty->Bof());
  EXPECT_TRUE(empty->Eof());
  EXPECT_EQ(empty->RecordCount(), 0);
  Raised([&] { empty->MoveNext(); }, err::kNoCurrentRecord);
  Raised([&] { empty->MoveFirst(); }, err::kNoCurrentRecord);
  Raised([&] { empty->Fields()["CODIGO"].Value(); }, err::kNoCurrentRecord);

  auto rs = cn.Execute("SELECT CODIGO FROM CLIENTES ORDER BY CODIGO");
  EXPECT_FALSE(rs->Bof());
  EXPECT_EQ(rs->RecordCount(), 3);
  rs->MoveLast();
  EXPECT_EQ(Show(rs->Fields()[0].Value()), "3");
  rs->MoveNext();
  EXPECT_TRUE(rs->Eof());
  Raised([&] { rs->MoveNext(); }, err::kNoCurrentRecord);
  rs->MoveFirst();
  EXPECT_EQ(Show(rs->Fields()[0].Value()), "1");
  rs->Close();
  Raised([&] { rs->Eof(); }, err::kObjectClosed);
  Raised([&] { rs->Close(); }, err::kObjectClosed);
}

TEST_P(EngineSuite, RecordsetsNestAndStatementsRunWhileOneIsRead) {
  auto outer = cn.Execute("SELECT CODIGO FROM CLIENTES ORDER BY CODIGO");
  std::vector<std::string> seen;
  while (!outer->Eof()) {
    const std::string code = Show(outer->Fields()["CODIGO"].Value());
    Recordset inner;
    inner.Open("SELECT COUNT(*) AS N FROM PEDIDOS WHERE CLIENTE = " + code, cn);
    seen.push_back(code + ":" + Show(inner.Fields()["N"].Value()));
    cn.Execute("DELETE FROM PEDIDOS WHERE CLIENTE = " + code);
    cn.Execute("DELETE FROM CLIENTES WHERE CODIGO = " + code);
    outer->MoveNext();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1:2", "2:1", "3:0"}));
  EXPECT_EQ(Count("CLIENTES"), 0);
}

// ------------------------------------------------------------- row changes

TEST_P(EngineSuite, AddNewUpdateAndDeleteWriteTheTable) {
  Recordset rs;
  rs.Open("SELECT * FROM CLIENTES WHERE CODIGO >= 2 ORDER BY CODIGO", cn, adodb::adOpenDynamic,
          adodb::adLockOptimistic);
  EXPECT_EQ(rs.LockType(), adodb::adLockOptimistic);
  rs.AddNew();
  EXPECT_EQ(rs.EditMode(), adodb::adEditAdd);
  rs.Fields()["CODIGO"].SetValue(Variant("8"));  // text converted to the column's type
  rs.Fields()["NOMBRE"].SetValue(Variant("Dora"));
  rs.Fields()["SALDO"].SetValue(Variant("12,5"));
  rs.Update();
  EXPECT_EQ(Show(rs.Fields()["CODIGO"].Value()), "8");

  rs.MoveFirst();
  rs.Fields()["NOMBRE"].SetValue(Variant("Bruno B."));
  rs.MoveNext();  // a move writes the pending edit
  EXPECT_EQ(Show(rs.Fields()["NOMBRE"].Value()), "Carla");
  rs.Delete();
  rs.MoveNext();
  EXPECT_EQ(Show(rs.Fields()["NOMBRE"].Value()), "Dora");
  EXPECT_EQ(rs.RecordCount(), 2);

  rs.Fields()["NOMBRE"].SetValue(Variant("descartado"));
  rs.CancelUpdate();
  EXPECT_EQ(Show(rs.Fields()["NOMBRE"].Value()), "Dora");
  rs.Close();

  EXPECT_EQ(Rows("SELECT CODIGO, NOMBRE, SALDO FROM CLIENTES ORDER BY CODIGO"),
            (std::vector<std::string>{"1|Ana|1234.5678", "2|Bruno B.|-0.0001", "8|Dora|12.5"}));
}

TEST_P(EngineSuite, RowChangesRefuseWhatTheyCannotDo) {
  Recordset ro;
  ro.Open("SELECT * FROM CLIENTES", cn);
  Raised([&] { ro.Fields()["NOMBRE"].SetValue(Variant("x")); }, adodb::kNotUpdatable);
  Raised([&] { ro.AddNew(); }, adodb::kNotUpdatable);

  Recordset rs;
  rs.Open("SELECT * FROM CLIENTES ORDER BY CODIGO", cn, adodb::adOpenDynamic,
          adodb::adLockOptimistic);
  Raised([&] { rs.Fields()["CODIGO"].SetValue(Variant("abc")); }, err::kWrongValueType);
  Raised([&] { rs.Fields()["ALTA"].SetValue(Variant("no es fecha")); }, err::kWrongValueType);
  rs.Fields()["NOMBRE"].SetValue(Variant("editando"));
  Raised([&] { rs.Close(); }, err::kCloseDuringEdit);
  rs.CancelUpdate();
  rs.Close();

  // A failed write keeps the edit and reports through Errors.
  Recordset dup;
  dup.Open("SELECT * FROM CLIENTES", cn, adodb::adOpenDynamic, adodb::adLockOptimistic);
  dup.AddNew();
  dup.Fields()["CODIGO"].SetValue(Variant(int32_t{1}));
  dup.Fields()["NOMBRE"].SetValue(Variant("Repetido"));
  Raised([&] { dup.Update(); }, err::kIntegrityViolation);
  EXPECT_EQ(dup.EditMode(), adodb::adEditAdd);
  EXPECT_GE(cn.Errors().Count(), 1);
  dup.CancelUpdate();
  EXPECT_EQ(Count("CLIENTES"), 3);
}

TEST_P(EngineSuite, ATableNameOpensTheWholeTable) {
  Recordset rs;
  rs.Open("PEDIDOS", cn, adodb::adOpenDynamic, adodb::adLockOptimistic);
  EXPECT_EQ(rs.RecordCount(), 3);
  rs.Delete();
  rs.Close();
  EXPECT_EQ(Count("PEDIDOS"), 2);
}

// ------------------------------------------------------------------ schema

TEST_P(EngineSuite, OpenSchemaListsTablesAndColumns) {
  auto tables = cn.OpenSchema(adodb::adSchemaTables);
  std::vector<std::string> names;
  while (!tables->Eof()) {
    names.push_back(basic::ToUpper(Show(tables->Fields()["TABLE_NAME"].Value())));
    tables->MoveNext();
  }
  EXPECT_NE(std::find(names.begin(), names.end(), "CLIENTES"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "PEDIDOS"), names.end());

  const std::string catalog = cn.DefaultDatabase();
  auto columns =
      cn.OpenSchema(adodb::adSchemaColumns, {Variant(catalog), Variant(), Variant("pedidos")});
  std::vector<std::string> column_names;
  while (!columns->Eof()) {
    column_names.push_back(Show(columns->Fields()["COLUMN_NAME"].Value()));
    columns->MoveNext();
  }
  EXPECT_EQ(column_names, (std::vector<std::string>{"ID", "CLIENTE", "IMPORTE"}));

  auto none = cn.OpenSchema(adodb::adSchemaColumns, {Variant(), Variant(), Variant("NO_EXISTE")});
  EXPECT_TRUE(none->Bof());
  EXPECT_TRUE(none->Eof());
}

}  // namespace adodb_test
