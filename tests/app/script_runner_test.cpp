// Saving through one transaction: the batch, its commit or rollback, the
// failure messages and error rows; the literal of a typed value by column
// type; the explanation of a saving error.
#include "app/script_runner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/campo_valor.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/engine.h"
#include "platform/adodb/field.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/fakes.h"
#include "platform/basic/regional.h"
#include "support/fake_db.h"
#include "support/odbc_sqlite.h"
#include "support/otro_programa.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace app {
namespace {

using testsupport::FakeDbScope;
using testsupport::ScriptedPrompts;

// Outputs of one run, started with values the runner must overwrite or keep.
struct Corrida {
  bool hubo_error = true;
  long numero = -1;
  std::string script = "antes";
  std::string mensaje = "antes";

  void Ejecutar(const std::vector<std::string>& sentencias, bool clave, bool referencia,
                bool mostrar) {
    GActualizarDatoScript(sentencias, hubo_error, numero, clave, referencia, script, mensaje,
                          mostrar);
  }
};

class ScriptRunnerTest : public ::testing::Test {
 protected:
  ~ScriptRunnerTest() override {
    data::gDB_Dll().SetCnn(nullptr);
    data::gDB_Dll().gOpenFlag = false;
  }

  void AbrirSqlite() {
    db_.emplace();
    data::gDB_Dll().OpenServerADODB(false, adodb::adUseClient, db_->ConnectionString(), false,
                                    false);
    ASSERT_TRUE(data::gDB_Dll().gOpenFlag);
  }
  void AbrirFake() {
    data::gDB_Dll().OpenServerADODB(false, adodb::adUseClient, testsupport::FakeConnectionString(),
                                    false, false);
    ASSERT_TRUE(data::gDB_Dll().gOpenFlag);
  }
  long Contar(const std::string& sql) {
    auto filas = data::gDB_Dll().gCnn().Execute(sql);
    return static_cast<long>(filas->Fields()[0].Value().ToInt64());
  }

  FakeDbScope fake_;
  ScriptedPrompts prompts_;
  std::optional<testsupport::TestDb> db_;
};

adodb::Column Columna(std::string nombre, int tipo, long largo) {
  adodb::Column c;
  c.name = std::move(nombre);
  c.type = tipo;
  c.defined_size = largo;
  return c;
}

const std::string kTpv1 = "INSERT INTO V_TA_TPV (CODIGO,DESCRIPCION) VALUES ('0001','Mostrador')";
const std::string kTpv2 = "INSERT INTO V_TA_TPV (CODIGO,DESCRIPCION) VALUES ('0002','Camara')";

TEST_F(ScriptRunnerTest, BlankStatementsRunNothing) {
  AbrirFake();
  Corrida c;
  c.Ejecutar({"", "  ", ""}, false, false, true);
  EXPECT_FALSE(c.hubo_error);
  EXPECT_EQ(c.numero, -1);
  EXPECT_EQ(c.script, "antes");
  EXPECT_EQ(c.mensaje, "antes");
  EXPECT_TRUE(fake_.Server().Statements().empty());
}

TEST_F(ScriptRunnerTest, CommitsTwoStatementsAsOneBatch) {
  AbrirSqlite();
  Corrida c;
  c.Ejecutar({kTpv1, "", kTpv2, ""}, false, false, true);
  EXPECT_FALSE(c.hubo_error);
  EXPECT_EQ(c.numero, 0);
  EXPECT_EQ(c.script, "BEGIN TRANSACTION \r\r\r" + kTpv1 + "\r" + kTpv2 + "\r");
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM V_TA_TPV WHERE CODIGO IN ('0001','0002')"), 2);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM AUX_ERR"), 0);
}

TEST_F(ScriptRunnerTest, DuplicateKeyRollsEverythingBackAndStoresTheErrorRow) {
  struct Caso {
    bool controla_clave;
    bool mostrar;
    bool mensaje_esperado;  // the operator sees the message box
  };
  const std::vector<Caso> casos = {{true, true, false}, {false, true, true}, {false, false, false}};
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.controla_clave);
    AbrirSqlite();
    data::gUsuarioActual = "ana";
    if (caso.mensaje_esperado) {
      prompts_.ExpectMsgBox(::testing::StartsWith("2627 : "), ui::kOkOnly, 16,
                            std::string("Aviso al Operador!"));
    }
    Corrida c;
    c.Ejecutar({kTpv2, kTpv1, kTpv1}, caso.controla_clave, false, caso.mostrar);
    prompts_.VerifyAndClear();

    EXPECT_TRUE(c.hubo_error);
    EXPECT_EQ(c.numero, 2627);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM V_TA_TPV WHERE CODIGO IN ('0001','0002')"), 0);
    EXPECT_EQ(data::gDB_Dll().gCnn().Errors().Count(), 0);

    auto fila = data::gDB_Dll().gCnn().Execute(
        "SELECT Proceso, Error, Descripcion, sql, PC, Usuario FROM AUX_ERR");
    ASSERT_FALSE(fila->Eof());
    EXPECT_EQ(fila->Fields()["Proceso"].Value().ToString(), "utbovrix");
    EXPECT_EQ(fila->Fields()["Error"].Value().ToInt64(), 2627);
    EXPECT_EQ(fila->Fields()["sql"].Value().ToString(), c.script);
    EXPECT_EQ(fila->Fields()["PC"].Value().ToString(), "PUESTO1");
    EXPECT_EQ(fila->Fields()["Usuario"].Value().ToString(), "ana");
    const std::string descripcion = fila->Fields()["Descripcion"].Value().ToString();
    EXPECT_NE(descripcion, "");
    if (caso.controla_clave) {
      // The caller words the failure itself from the provider's description,
      // which the error row keeps.
      EXPECT_EQ(c.mensaje.find("2627 : "), std::string::npos);
      EXPECT_EQ(descripcion, c.mensaje);
    } else {
      EXPECT_THAT(c.mensaje, ::testing::StartsWith("2627 : "));
      EXPECT_THAT(c.mensaje, ::testing::EndsWith("\r\n"));
      EXPECT_EQ(descripcion, c.mensaje.substr(0, 250));
    }
    fila->MoveNext();
    EXPECT_TRUE(fila->Eof());
    data::gDB_Dll().SetCnn(nullptr);
    db_.reset();
  }
}

TEST_F(ScriptRunnerTest, SeveralProviderErrorsLeaveTheLastOneOut) {
  AbrirFake();
  fake_.Server().FailStatement("BEGIN TRANSACTION", basic::err::kIntegrityViolation,
                               {{"23000", 547, "conflicto de referencia", "fake"},
                                {"23000", 2627, "clave duplicada", "fake"},
                                {"01000", 3621, "Se terminó la instrucción.", "fake"}});
  prompts_.ExpectMsgBox("547 : conflicto de referencia\r\n2627 : clave duplicada\r\n", ui::kOkOnly,
                        16, std::string("Aviso al Operador!"));
  Corrida c;
  c.Ejecutar({kTpv1}, true, false, true);  // the duplicate key is not the first error
  EXPECT_TRUE(c.hubo_error);
  EXPECT_EQ(c.numero, 547);
  EXPECT_EQ(c.mensaje, "547 : conflicto de referencia\r\n2627 : clave duplicada\r\n");
  const auto& enviadas = fake_.Server().Statements();
  EXPECT_THAT(enviadas, ::testing::Contains("ROLLBACK TRANSACTION"));
  EXPECT_THAT(enviadas, ::testing::Not(::testing::Contains("COMMIT TRANSACTION")));
}

TEST_F(ScriptRunnerTest, ReferenceConflictCanBeLeftToTheCaller) {
  AbrirFake();
  fake_.Server().FailStatement("BEGIN TRANSACTION", basic::err::kIntegrityViolation,
                               {{"23000", 547, "conflicto de referencia", "fake"}});
  Corrida c;
  c.Ejecutar({kTpv1}, false, true, true);
  EXPECT_TRUE(c.hubo_error);
  EXPECT_EQ(c.numero, 547);
  EXPECT_EQ(c.mensaje, "conflicto de referencia");
}

TEST_F(ScriptRunnerTest, ABatchThatCannotRunIsAFailureAndNothingIsCommitted) {
  struct Caso {
    const char* nombre;
    bool cerrada;  // the connection is closed before the run
    long numero;
    std::string linea;  // how the message begins
  };
  const std::vector<Caso> casos = {
      {"closed connection", true, basic::err::kNoConnection, "3709 : "},
      {"time-out", false, 0, "0 : Query timeout expired"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    AbrirFake();
    adodb::FakeServer& server = fake_.Server();
    server.Reset();
    server.FailStatement("BEGIN TRANSACTION", basic::err::kTimeout,
                         {{"HYT00", 0, "Query timeout expired", "fake"}});
    if (caso.cerrada) data::gDB_Dll().gCnn().Close();
    Corrida c;
    c.Ejecutar({kTpv1}, false, false, false);
    EXPECT_TRUE(c.hubo_error);
    EXPECT_EQ(c.numero, caso.numero);
    EXPECT_THAT(c.mensaje, ::testing::StartsWith(caso.linea));
    EXPECT_THAT(server.Statements(), ::testing::Not(::testing::Contains("COMMIT TRANSACTION")));
    if (!caso.cerrada) {
      EXPECT_THAT(server.Statements(), ::testing::Contains("ROLLBACK TRANSACTION"));
      EXPECT_THAT(server.Statements(), ::testing::Contains(::testing::HasSubstr("AUX_ERR")));
    }
    EXPECT_EQ(data::gDB_Dll().gCnn().Errors().Count(), 0);
    data::gDB_Dll().SetCnn(nullptr);
  }
}

// Another program reads while the batch commits: the commit is refused after
// the lock wait. It is reported as any failure of the batch (HuboError, the
// number, the message shown), and nothing of the batch is left: another
// connection finds none of its rows and can write at once.
TEST_F(ScriptRunnerTest, ARefusedCommitIsAFailureAndLeavesNothingOpen) {
  AbrirSqlite();
  data::gDB_Dll().gCnn().SetLockTimeout(1);
  testsupport::LectorAbierto lector(db_->Path());
  lector.Leer();
  prompts_.ExpectMsgBox(::testing::HasSubstr(" : "), ui::kOkOnly, 16,
                        std::string("Aviso al Operador!"));
  Corrida c;
  c.Ejecutar({kTpv1, kTpv2}, false, false, true);
  lector.Soltar();
  prompts_.VerifyAndClear();
  EXPECT_TRUE(c.hubo_error);
  EXPECT_NE(c.numero, 0);
  EXPECT_THAT(c.mensaje, ::testing::StartsWith(std::to_string(c.numero) + " : "));

  adodb::Connection otra;
  otra.Open(db_->ConnectionString());
  otra.SetLockTimeout(1);
  auto filas = otra.Execute("SELECT COUNT(*) FROM V_TA_TPV WHERE CODIGO IN ('0001','0002')");
  EXPECT_EQ(filas->Fields()[0].Value().ToInt64(), 0);
  EXPECT_NO_THROW(otra.Execute(kTpv2));
}

// Another program holds the database while a batch is saved, with the lock
// time-out of the settings: reading (the commit is refused) or writing
// (nothing can begin). The operator hears of it after that one wait: the
// error row, which cannot be written while the other program holds on, does
// not hold the message back for a second wait. The same for a statement that
// failed inside a transaction the caller opened. Nothing is saved.
TEST_F(ScriptRunnerTest, ALockIsToldAfterOneWaitOfTheSetting) {
  struct Caso {
    const char* nombre;
    bool escribe;
    bool delLlamador;  // the caller's own transaction, treated by FalloEnTransaccion
  };
  const Caso casos[] = {
      {"script, another program reading", false, false},
      {"script, another program writing", true, false},
      {"caller's transaction, another program reading", false, true},
      {"caller's transaction, another program writing", true, true},
  };
  AbrirSqlite();
  data::DB_Dll& db = data::gDB_Dll();
  db.gCnn().SetLockTimeout(5);
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    basic::testing::NappingClock reloj;
    testsupport::AvisosConReloj avisos;
    avisos.ExpectMsgBox(::testing::HasSubstr("otro programa"), ui::kAnswerOk, 16,
                        std::string("Aviso al Operador!"));
    {
      testsupport::BloqueoAlEjecutar otro(db_->Path());
      otro.Tomar(caso.escribe);
      if (caso.delLlamador) {
        adodb::Connection& cnn = db.gCnn();
        try {
          cnn.BeginTrans();
          cnn.Execute(kTpv1);
          cnn.CommitTrans();
          ADD_FAILURE() << "saved under the other program's lock";
        } catch (const basic::RuntimeError& e) {
          std::string mensaje;
          EXPECT_EQ(FalloEnTransaccion(db, kTpv1, e, true, mensaje), data::kNativeLockTimeout);
        }
      } else {
        Corrida c;
        c.Ejecutar({kTpv1}, false, false, true);
        EXPECT_TRUE(c.hubo_error);
        EXPECT_EQ(c.numero, data::kNativeLockTimeout);
      }
      avisos.VerifyAndClear();
    }
    EXPECT_EQ(avisos.momentos, std::vector<int64_t>{5000});
    EXPECT_FALSE(db.gCnn().InTransaction());
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM V_TA_TPV WHERE CODIGO = '0001'"), 0);
  }
}

// A failed save whose rollback nothing can make: refused past the wait, on a
// driver that will not disconnect while its transaction is open. After the
// provider's lines, the box says that the work was not undone, though not
// committed, and that the server keeps it with its locks. So it does
// when the caller would word a duplicate key itself (its wording would say
// the save was cancelled), and for a statement of the caller's own
// transaction. It comes after one wait of the lock time-out, never two.
// Another connection indeed finds nothing of the save and cannot write;
// once the driver takes the rollback, closing makes it.
TEST_F(ScriptRunnerTest, ARollbackNothingCanMakeIsToldInTheMessage) {
  testsupport::RollbackRechazado rechazo;  // made before the connection opens
  testsupport::TestDb base;
  // The driver itself, not the scripted server the fixture puts in its place.
  adodb::RegisterEngine("odbc", adodb::CreateOdbcEngine);
  const std::string odbc = testsupport::CadenaOdbc(base);
  if (odbc.empty()) {
    ADD_FAILURE() << "the SQLite ODBC driver is not installed";
    return;
  }
  struct Caso {
    const char* nombre;
    bool clave;        // the caller words a duplicate key itself
    bool delLlamador;  // the caller's own transaction, treated by FalloEnTransaccion
  };
  data::DB_Dll& db = data::gDB_Dll();
  for (const Caso& caso :
       {Caso{"script", false, false}, Caso{"script, key left to the caller", true, false},
        Caso{"caller's transaction", false, true}}) {
    SCOPED_TRACE(caso.nombre);
    db.SetCnn(nullptr);
    db.OpenServerADODB(false, adodb::adUseClient, odbc, false, false);
    ASSERT_TRUE(db.gOpenFlag);
    adodb::Connection& cnn = db.gCnn();
    cnn.SetLockTimeout(1);
    basic::testing::NappingClock reloj;
    testsupport::AvisosConReloj avisos;
    const auto retenida = ::testing::AllOf(
        ::testing::StartsWith("2627 : "),
        ::testing::EndsWith(std::string("\r\n\r\n") + adodb::kTextoTransaccionRetenida));
    avisos.ExpectMsgBox(retenida, ui::kAnswerOk, 16, std::string("Aviso al Operador!"));
    std::string mensaje;
    if (caso.delLlamador) {
      cnn.BeginTrans();
      cnn.Execute(kTpv1);
      try {
        cnn.Execute(kTpv1);
        ADD_FAILURE() << "a duplicate key went through";
      } catch (const basic::RuntimeError& e) {
        rechazo.Armar(1000);
        EXPECT_EQ(FalloEnTransaccion(db, kTpv1, e, true, mensaje), 2627);
      }
    } else {
      rechazo.Armar(1000);
      Corrida c;
      c.Ejecutar({kTpv2, kTpv1, kTpv1}, caso.clave, false, true);
      EXPECT_TRUE(c.hubo_error);
      EXPECT_EQ(c.numero, 2627);
      mensaje = c.mensaje;
    }
    avisos.VerifyAndClear();
    EXPECT_THAT(mensaje, retenida);
    EXPECT_EQ(avisos.momentos, std::vector<int64_t>{1000});
    EXPECT_TRUE(cnn.RollbackOwed());

    adodb::Connection otra;
    otra.Open(base.ConnectionString());
    otra.SetLockTimeout(0);
    EXPECT_EQ(otra.Execute("SELECT COUNT(*) FROM V_TA_TPV WHERE CODIGO IN ('0001','0002')")
                  ->Fields()[0]
                  .Value()
                  .ToInt64(),
              0);
    EXPECT_THROW(otra.Execute(kTpv2), basic::RuntimeError);

    rechazo.Armar(0);
    cnn.Close();
    EXPECT_NO_THROW(otra.Execute(kTpv2));
    otra.Execute("DELETE FROM V_TA_TPV WHERE CODIGO = '0002'");
  }
  db.SetCnn(nullptr);
  db.gOpenFlag = false;
}

// ---- A transaction the caller opened ------------------------------------------

// A script that fails inside the caller's transaction ends only its own
// part: the transaction is undone at once (no lock waits for the caller) but
// left to the caller, whose next statement is refused instead of being
// committed on its own, and whose commit fails. Nothing of either is saved.
TEST_F(ScriptRunnerTest, AScriptThatFailsInsideTheCallersTransactionLeavesItToTheCaller) {
  AbrirSqlite();
  adodb::Connection& cnn = data::gDB_Dll().gCnn();
  cnn.BeginTrans();
  cnn.Execute(kTpv1);
  Corrida c;
  c.Ejecutar({kTpv2, kTpv2}, false, false, false);
  EXPECT_TRUE(c.hubo_error);
  EXPECT_EQ(c.numero, 2627);
  EXPECT_TRUE(cnn.InTransaction());
  EXPECT_THROW(cnn.Execute("INSERT INTO V_TA_TPV (CODIGO,DESCRIPCION) VALUES ('0003','Otra')"),
               basic::RuntimeError);
  EXPECT_THROW(cnn.CommitTrans(), basic::RuntimeError);
  EXPECT_FALSE(cnn.InTransaction());
  adodb::Connection otra;
  otra.Open(db_->ConnectionString());
  auto filas = otra.Execute("SELECT COUNT(*) FROM V_TA_TPV WHERE CODIGO IN ('0001','0002','0003')");
  EXPECT_EQ(filas->Fields()[0].Value().ToInt64(), 0);
}

// The failure of a statement inside a caller's transaction on its own data
// object: everything of the transaction undone, the error row written through
// that object, the message shown, the collection left empty.
TEST_F(ScriptRunnerTest, AFailureInsideTheCallersTransactionIsUndoneRecordedAndShown) {
  testsupport::TestDb base;
  data::DB_Dll db;
  db.OpenServerADODB(false, adodb::adUseClient, base.ConnectionString(), false, false);
  ASSERT_TRUE(db.gOpenFlag);
  db.gCnn().BeginTrans();
  db.gCnn().Execute(kTpv1);
  std::optional<basic::RuntimeError> error;
  try {
    db.gCnn().Execute(kTpv1);
  } catch (const basic::RuntimeError& e) {
    error = e;
  }
  ASSERT_TRUE(error.has_value());
  prompts_.ExpectMsgBox(::testing::StartsWith("2627 : "), ui::kOkOnly, 16,
                        std::string("Aviso al Operador!"));
  std::string mensaje;
  EXPECT_EQ(FalloEnTransaccion(db, kTpv1, *error, true, mensaje), 2627);
  EXPECT_THAT(mensaje, ::testing::StartsWith("2627 : "));
  EXPECT_EQ(db.gCnn().Errors().Count(), 0);
  auto cuenta = db.gCnn().Execute("SELECT COUNT(*) FROM V_TA_TPV WHERE CODIGO = '0001'");
  EXPECT_EQ(cuenta->Fields()[0].Value().ToInt64(), 0);
  auto fila = db.gCnn().Execute("SELECT Error, sql FROM AUX_ERR");
  ASSERT_FALSE(fila->Eof());
  EXPECT_EQ(fila->Fields()["Error"].Value().ToInt64(), 2627);
  EXPECT_EQ(fila->Fields()["sql"].Value().ToString(), kTpv1);
}

// The box comes only after the rollback, so it never waits holding the locks;
// an error raised without provider entries is reported with its own number.
TEST_F(ScriptRunnerTest, TheTransactionIsRolledBackBeforeTheMessage) {
  class Observador : public ScriptedPrompts {
   public:
    explicit Observador(adodb::FakeServer& server) : server_(server) {}
    int MsgBox(const std::string& text, int style, const std::string& title) override {
      llamadas = server_.Calls();
      return ScriptedPrompts::MsgBox(text, style, title);
    }
    std::vector<std::string> llamadas;

   private:
    adodb::FakeServer& server_;
  };
  AbrirFake();
  Observador observador(fake_.Server());
  observador.ExpectMsgBox("3709 : sin enlace\r\n", ui::kOkOnly, 16);
  data::gDB_Dll().gCnn().BeginTrans();
  std::string mensaje;
  const long numero = FalloEnTransaccion(
      data::gDB_Dll(), "UPDATE X SET A = 1",
      basic::RuntimeError(basic::err::kNoConnection, "sin enlace"), true, mensaje);
  EXPECT_EQ(numero, basic::err::kNoConnection);
  ASSERT_FALSE(observador.llamadas.empty());
  EXPECT_EQ(observador.llamadas.back(), "RollbackTrans");
  observador.VerifyAndClear();
}

// ---- Values by column type ----------------------------------------------------

TEST_F(ScriptRunnerTest, FormatsTypedValuesByColumnType) {
  basic::ScopedRegional plant(basic::RegionalProfile::Plant());
  AbrirFake();
  adodb::ResultSet columnas;
  columnas.columns = {Columna("CODIGO", 200, 4), Columna("NOMBRE", 200, 30),
                      Columna("CORTO", 202, 29), Columna("PESO", 131, 19),
                      Columna("PRECIO", 6, 8),   Columna("ACTIVO", 11, 2),
                      Columna("FECHA", 135, 16), Columna("FOTO", 205, 100)};
  fake_.Server().OnStatement("FROM T", columnas);
  adodb::Recordset registros;
  registros.Open("SELECT * FROM T", data::gDB_Dll().gCnn());

  struct Caso {
    std::string campo;
    std::string valor;
    std::string literal;
  };
  const std::vector<Caso> casos = {
      {"[CODIGO]", "1", "'   1'"},
      {"NOMBRE", "  Media res  ", "'Media res'"},
      {"CORTO", " 12", "'" + std::string(27, ' ') + "12'"},  // a number code in its stored form
      {"CORTO", " ab ", "'ab'"},                             // a letter code stays unpadded
      {"NOMBRE", "   ", "Null"},
      {"PESO", "12,5", "12.5"},
      {"PRECIO", "1.234,56", "1234.56"},
      {"ACTIVO", "S", "'1'"},
      {"ACTIVO", "", "'0'"},
      {"FECHA", "25/12/2026", "'25/12/2026'"},
      {"FECHA", "31/02/2026", "Null"},
      {"FOTO", "x", "'x'"},
  };
  for (const Caso& caso : casos) {
    std::string campo = caso.campo;
    FormatearValorCampo(registros, campo, caso.valor, true);
    EXPECT_EQ(campo.find('['), std::string::npos);
    ASSERT_EQ(data::gCamposValores().size(), 1u);
    EXPECT_EQ(data::gCamposValores()[0].Valor, caso.literal) << caso.campo << " " << caso.valor;
  }
}

TEST_F(ScriptRunnerTest, TechniciansPictureGoesToItsPhotographColumn) {
  AbrirFake();
  adodb::ResultSet columnas;
  columnas.columns = {Columna("Fotografia", 200, 200)};
  fake_.Server().OnStatement("FROM V_TA_TECNICOS", columnas);
  adodb::Recordset registros;
  registros.Open("SELECT * FROM V_TA_TECNICOS", data::gDB_Dll().gCnn());
  fake_.host.executable = "V_TA_TECNICOS.exe";
  std::string campo = "[rutaimagen]";
  FormatearValorCampo(registros, campo, "/fotos/1.jpg", true);
  EXPECT_EQ(campo, "Fotografia");
  EXPECT_EQ(data::gCamposValores()[0].Campo, "Fotografia");
  EXPECT_EQ(data::gCamposValores()[0].Valor, "'/fotos/1.jpg'");
}

// ---- Saving errors explained ------------------------------------------------------

TEST_F(ScriptRunnerTest, ExplainsSavingErrors) {
  AbrirFake();
  const std::string conversion =
      "Verifique las siguientes opciones: \r\n\r\n1) Ha ingresado letras donde debe ingresar "
      "numeros\r\n\r\n2) Debe ingresar una fecha y el formato es incorrecto\r\n\r\nEn el campo: "
      "PESO";
  struct Caso {
    long numero;
    std::optional<adodb::Diagnostic> proveedor;
    std::string texto;
    std::string titulo;
    bool limpia;
  };
  const std::vector<Caso> casos = {
      {basic::err::kWrongValueType, std::nullopt, conversion, "Error en conversion de datos",
       false},
      {basic::err::kCommandError, adodb::Diagnostic{"22018", 1010, "conversion", "fake"},
       conversion, "Error en conversion de datos ", true},
      {basic::err::kIntegrityViolation, adodb::Diagnostic{"23000", 515, "nulo", "fake"},
       "Descripcion del Error: 515 - nulo", "Error en conversion de datos - NULOS NO PERMITIDO",
       false},
      {basic::err::kIntegrityViolation, adodb::Diagnostic{"23000", 2627, "duplicada", "fake"},
       "Descripcion del Error: 2627 - duplicada\r\n\r\nLa grabacion se ha cancelado... Cambie el "
       "campo principal e intente grabar nuevamente",
       "Clave Duplicada", true},
  };
  for (const Caso& caso : casos) {
    adodb::Errors& errores = data::gDB_Dll().gCnn().Errors();
    errores.Clear();
    if (caso.proveedor) {
      fake_.Server().FailStatement("FALLA", caso.numero, *caso.proveedor, 1);
      try {
        data::gDB_Dll().gCnn().Execute("FALLA");
      } catch (const basic::RuntimeError&) {
      }
      ASSERT_EQ(errores.Count(), 1);
    }
    prompts_.ExpectMsgBox(caso.texto, ui::kOkOnly, 16, caso.titulo);
    EXPECT_EQ(TratarErrorActualizacion(basic::RuntimeError(caso.numero, "x"), "PESO"), 0);
    prompts_.VerifyAndClear();
    EXPECT_EQ(errores.Count(), caso.proveedor && !caso.limpia ? 1 : 0) << caso.titulo;
  }
}

TEST_F(ScriptRunnerTest, OtherSavingErrorsGoToTheErrorHandler) {
  AbrirFake();
  for (int respuesta : {ui::kAnswerRetry, ui::kAnswerIgnore, ui::kAnswerAbort}) {
    prompts_.ExpectMsgBox(::testing::HasSubstr("sin permiso"), respuesta);
    EXPECT_EQ(TratarErrorActualizacion(basic::RuntimeError(70, "sin permiso"), "X"), respuesta);
  }
}

}  // namespace
}  // namespace app
