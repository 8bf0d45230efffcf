// DB_Dll: connection strings, opening through the access form, reopening,
// the administrator flag, statements and recordsets, the lost-connection
// loops, and the error dialog with its log.
#include "data/db_dll.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "data/context.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/paths.h"
#include "support/fake_db.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace data {

// Puts an instance back to how it starts: nothing set, no connection.
void ReiniciaDbDll(DB_Dll& db) {
  // gDB_Dll() hands out the same instance each time, so whatever one test leaves in it would reach
  // the next. This function is outside the unnamed namespace because the test of the server that
  // does not answer declares it and calls it too. A field added to DB_Dll that changes how it
  // opens needs a line here.
  db.SetCnn(nullptr);
  db.gOpenFlag = false;
  db.gIgnoraPassWord = basic::Variant();
  db.gProveedor.clear();
  db.gServidor.clear();
  db.gDBName.clear();
  db.gUsuario.clear();
  db.gEsAdmin = false;
  db.gUserPassWord.clear();
  db.gConnString.clear();
  db.gExtended.clear();
  db.gLogErr.clear();
}

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testsupport::FakeDbScope;
using testsupport::PromptKind;
using testsupport::ScriptedPrompts;

// The general error number, -2147467259 in the boxes below. It does not tell a lost link by
// itself: the tests pair it with FakeLinkLostDiagnostic() for that, and with a refused password in
// the local file test.
const long kLinkFailure = basic::err::kUnspecified;

// Every test starts and ends with a clean gDB_Dll() and no application user. The constructor's
// body runs after fake_ and prompts_ are built and the destructor's body before they are
// destroyed, so the instance lets go of its connection while the fake servers and the scripted
// prompts are still in place.
class DbDllTest : public ::testing::Test {
 protected:
  DbDllTest() {
    ReiniciaDbDll(gDB_Dll());
    gUsuarioActual.clear();
    gClaveUsuario.clear();
  }
  ~DbDllTest() override {
    ReiniciaDbDll(gDB_Dll());
    gUsuarioActual.clear();
    gClaveUsuario.clear();
  }

  // gDB_Dll open on the fake server PLANTA.
  DB_Dll& AbreFake() {
    DB_Dll& db = gDB_Dll();
    // The connection string given below decides where the open goes. The server and database are
    // set as well because the question about a lost connection names them, as in kPreguntaPerdida.
    db.gServidor = "PLANTA";
    db.gDBName = "CARNES";
    // The arguments of OpenServerADODB are, in order: whether the access form is asked first, the
    // cursor location, a ready connection string (empty to have one built from the fields),
    // ValidaAdmin and MuestraError.
    db.OpenServerADODB(false, adodb::adUseClient, testsupport::FakeConnectionString(), false,
                       false);
    EXPECT_TRUE(db.gOpenFlag);
    return db;
  }

  // One error dialog was shown, titled by the routine AbrirRecordset.
  void ExpectUnaCajaDeAbrirRecordset() {
    // ASSERT leaves only this helper, not the test that called it. It is here so that Records()[0]
    // is not read when no box was shown.
    ASSERT_EQ(prompts_.Records().size(), 1u);
    // Only the end of the title is compared because the title begins with the source of the error,
    // which differs between tests: an error with source ADODB gives "ADODB - AbrirRecordset Aviso
    // al operador!!! - 5 ".
    EXPECT_THAT(prompts_.Records()[0].title,
                ::testing::EndsWith(" - AbrirRecordset Aviso al operador!!! - 5 "));
  }

  FakeDbScope fake_;
  ScriptedPrompts prompts_;
};

// ---- Connection strings ---------------------------------------------------

struct CadenaCaso {
  const char* nombre;
  std::string servidor, base, usuario, clave, extendido;
  std::string esperada;
};

// A # anywhere in gServidor selects the Oracle form, which takes gDBName as the Data Source and
// drops both the server name and gExtended: ORASRV# with ORCL gives Data Source=ORCL. A value with
// a semicolon or outer blanks is put in double quotes, and one that itself holds a double quote in
// single quotes, so a;b becomes "a;b" and o"k becomes 'o"k'.
TEST_F(DbDllTest, BuildsTheConnectionStringsByteForByte) {
  const std::vector<CadenaCaso> casos = {
      {"sql server", "PLANTA\\VEXO", "CARNES", "sa", "clave", "",
       "PROVIDER=SQLOLEDB;Server=PLANTA\\VEXO;Database =CARNES;UId=sa;Pwd=clave;"},
      {"sql server with extra text", "PLANTA", "CARNES", "sa", "", "Network Library=DBMSSOCN;",
       "PROVIDER=SQLOLEDB;Server=PLANTA;Database =CARNES;UId=sa;Pwd=;Network "
       "Library=DBMSSOCN;"},
      {"oracle, no extra text", "ORASRV#", "ORCL", "carnes", "x", "Network Library=DBMSSOCN;",
       "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=carnes;Password=x;"},
      {"oracle mark anywhere", "ORA#SRV", "ORCL", "u", "p", "",
       "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;"},
      // Values that would break the string are quoted; nothing else changes.
      {"password with ;", "PLANTA", "CARNES", "sa", "a;b", "",
       "PROVIDER=SQLOLEDB;Server=PLANTA;Database =CARNES;UId=sa;Pwd=\"a;b\";"},
      {"password with a quote", "PLANTA", "CARNES", "sa", "o\"k", "",
       "PROVIDER=SQLOLEDB;Server=PLANTA;Database =CARNES;UId=sa;Pwd='o\"k';"},
      {"user with outer blanks", "PLANTA", "CARNES", " sa ", "x", "",
       "PROVIDER=SQLOLEDB;Server=PLANTA;Database =CARNES;UId=\" sa \";Pwd=x;"},
      {"oracle password with ;", "ORASRV#", "ORCL", "u", "p;q", "",
       "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=\"p;q\";"},
  };
  for (const CadenaCaso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    DB_Dll& db = gDB_Dll();
    // Each case needs an empty gProveedor, or the default checked below would be the one left by
    // the case before. Dropping the connection also makes every open a first one instead of a
    // reopening.
    ReiniciaDbDll(db);
    db.gServidor = caso.servidor;
    db.gDBName = caso.base;
    db.gUsuario = caso.usuario;
    db.gUserPassWord = caso.clave;
    db.gExtended = caso.extendido;
    db.OpenServerADODB(false, adodb::adUseClient, "", false, false);
    EXPECT_EQ(db.gConnString, caso.esperada);
    EXPECT_EQ(db.gCnn().ConnectionString(), caso.esperada);
    // The provider defaults to SQLOLEDB, also for an Oracle server.
    EXPECT_EQ(db.gProveedor, "SQLOLEDB");
    // The layer reads back exactly what was built.
    const auto cs = adodb::ConnectionString::Parse(caso.esperada);
    // Parsing has to take the quotes off again without trimming: the user " sa " must come back
    // with both blanks, and the password a;b must not be cut at its semicolon.
    EXPECT_EQ(cs.User(), caso.usuario);
    EXPECT_EQ(cs.Password(), caso.clave);
  }
}

TEST_F(DbDllTest, AGivenConnectionStringIsUsedUnchangedUnlessTheFormIsAsked) {
  DB_Dll& db = gDB_Dll();
  db.gServidor = "PLANTA";
  const std::string dada = "PROVIDER=FAKE;Server=OTRO;Database =X;";
  db.OpenServerADODB(false, adodb::adUseClient, dada, false, false);
  EXPECT_EQ(db.gConnString, dada);
  EXPECT_TRUE(db.gOpenFlag);
  // gServidor says PLANTA and the string says OTRO. The open is counted on OTRO, so the given
  // string alone decides the server and the fields are not mixed into it.
  EXPECT_EQ(fake_.Server("OTRO").Opens(), 1);
}

// ---- The access form --------------------------------------------------------

TEST_F(DbDllTest, CancellingTheAccessFormLeavesTheParametersAndNothingOpen) {
  DB_Dll& db = gDB_Dll();
  db.gServidor = "PLANTA";
  db.gDBName = "CARNES";
  db.gUsuario = "sa";
  db.gUserPassWord = "x";
  gUsuarioActual = "ana";
  gClaveUsuario = "secreta";
  // Filled by the callback while OpenServerADODB is running, so it can be read only after that
  // call returns.
  ui::AccessFormRequest visto;
  prompts_.ExpectAccessForm([&](const ui::AccessFormRequest& pedido) {
    visto = pedido;
    ui::AccessFormResult r;
    r.Aceptar = false;
    // The refused form carries a different server on purpose. It must be ignored because Aceptar
    // is false, which is why gServidor is still PLANTA afterwards.
    r.TxtServidor = "OTRO";
    return r;
  });
  db.OpenServerADODB(true, adodb::adUseClient, "", false, true);

  EXPECT_FALSE(db.gOpenFlag);
  EXPECT_EQ(db.gServidor, "PLANTA");
  EXPECT_EQ(db.gDBName, "CARNES");
  EXPECT_EQ(db.gUsuario, "sa");
  EXPECT_EQ(db.gUserPassWord, "x");
  // MuestraError is true in this call, yet cancelling ends it before any attempt: neither an open
  // nor the connection question follows.
  EXPECT_EQ(fake_.Server("PLANTA").OpenAttempts(), 0);
  // The form is filled with the database, the server and the application user.
  EXPECT_EQ(visto.TxtDbName, "CARNES");
  EXPECT_EQ(visto.TxtServidor, "PLANTA");
  // The form shows gUsuarioActual and gClaveUsuario, here ana and secreta, and not the sa and x
  // held in the instance's own gUsuario and gUserPassWord.
  EXPECT_EQ(visto.TxtUserId, "ana");
  EXPECT_EQ(visto.TxtUserPassword, "secreta");
  EXPECT_EQ(visto.CboPlataformaDB, 0);
}

// Builds the answer of a form that was accepted. In the cases below platform 0 leads to SQL
// Server, while 1 and 2 both lead to Oracle.
ui::AccessFormResult Formulario(std::string servidor, std::string base, std::string usuario,
                                std::string clave, int plataforma) {
  ui::AccessFormResult r;
  r.Aceptar = true;
  r.TxtServidor = std::move(servidor);
  r.TxtDbName = std::move(base);
  r.TxtUserId = std::move(usuario);
  r.TxtUserPassword = std::move(clave);
  r.CboPlataformaDB = plataforma;
  return r;
}

// One accepted form and what it must leave behind: the server name as stored in gServidor, the
// provider, and the string built from them.
struct FormularioCaso {
  const char* nombre;
  ui::AccessFormResult respuesta;
  std::string servidor, proveedor, cadena;
};

// Since a # in the server name is what marks Oracle, choosing that platform has to put one there,
// but just once: ORASRV becomes ORASRV#, while ORA#SRV already has its mark and stays as typed.
// Unlike an open without the form, this one also sets gProveedor to the Oracle provider.
TEST_F(DbDllTest, TheAccessFormRoundTripBuildsTheStringOfThePlatformChosen) {
  const std::vector<FormularioCaso> casos = {
      {"sql server", Formulario("PLANTA", "CARNES", "sa", "x", 0), "PLANTA", "SQLOLEDB",
       "PROVIDER=SQLOLEDB;Server=PLANTA;Database =CARNES;UId=sa;Pwd=x;"},
      {"oracle adds one #", Formulario("ORASRV", "ORCL", "u", "p", 1), "ORASRV#",
       "OraOLEDB.Oracle.1", "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;"},
      {"oracle keeps its #", Formulario("ORA#SRV", "ORCL", "u", "p", 2), "ORA#SRV",
       "OraOLEDB.Oracle.1", "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;"},
  };
  for (const FormularioCaso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    DB_Dll& db = gDB_Dll();
    ReiniciaDbDll(db);
    prompts_.ExpectAccessForm(caso.respuesta);
    // A string given together with the form is replaced by the built one.
    db.OpenServerADODB(true, adodb::adUseClient, "PROVIDER=FAKE;Server=NADA;", false, false);
    EXPECT_EQ(db.gServidor, caso.servidor);
    EXPECT_EQ(db.gProveedor, caso.proveedor);
    EXPECT_EQ(db.gConnString, caso.cadena);
    EXPECT_EQ(db.gUsuario, caso.respuesta.TxtUserId);
    EXPECT_EQ(db.gUserPassWord, caso.respuesta.TxtUserPassword);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_TRUE(db.gEsAdmin);  // ValidaAdmin False
  }
  // Checked after all the cases: the server named in the given string was not tried even once, not
  // merely tried and then replaced.
  EXPECT_EQ(fake_.Server("NADA").OpenAttempts(), 0);
}

// The box is compared byte for byte, and its line ends are mixed: the items of the error are
// parted by a lone \r, while the advice uses \r\n. The server appears inside the example of an
// instance name, so CAIDO gives CAIDO\VEXO.
std::string PreguntaConexion(const std::string& sql_state, long numero,
                             const std::string& descripcion, long nativo,
                             const std::string& servidor, const std::string& usuario) {
  return " Estado de Sql: " + sql_state + "\rNumero de Error: " + std::to_string(numero) +
         "\rDescripcion: " + descripcion + "\rCodigo Nativo: " + std::to_string(nativo) +
         "\r\r\nNombre de Proceso: utbovrix\r\r\n\r\n"
         "1. Verifique el Usuario, contraseña y base de datos\r\n"
         "2. Verifique el nombre del servidor, quizas necesite agregarle el nombre de la "
         "instancia, por ejemplo : " +
         servidor + "\\VEXO\r\n3. Verifique si el inicio de sesion para el usuario " + usuario +
         " existe\r\n\r\n\r\n - Desea Intentarlo Nuevamente??? ";
}

TEST_F(DbDllTest, AFailedOpenAsksTheConnectionQuestionAndYesLeadsBackToTheForm) {
  DB_Dll& db = gDB_Dll();
  db.gServidor = "CAIDO";
  db.gDBName = "CARNES";
  db.gUsuario = "sa";
  db.gUserPassWord = "mala";
  // A count of -1 refuses every open on this server, so the call can succeed only by moving to the
  // server typed in the form.
  fake_.Server("CAIDO").FailOpens(-1, basic::err::kLoginFailed,
                                  adodb::Diagnostic{"28000", 18456, "Login failed for user 'sa'.",
                                                    "Microsoft OLE DB Provider for SQL Server"});
  // Prompts are queued before the call because the whole dialogue happens inside it: the open on
  // CAIDO fails, the question is answered Yes, the form returns PLANTA, and the open is tried
  // there. The 20 is ui::kYesNo + ui::kCritical.
  prompts_
      .ExpectMsgBox(PreguntaConexion("28000", basic::err::kLoginFailed,
                                     "Login failed for user 'sa'.", 18456, "CAIDO", "sa"),
                    ui::kAnswerYes, 20, " Error de Conexion a Base de Datos")
      .ExpectAccessForm(Formulario("PLANTA", "CARNES", "sa", "buena", 0));
  db.OpenServerADODB(false, adodb::adUseClient, "", false, true);

  EXPECT_TRUE(db.gOpenFlag);
  EXPECT_EQ(db.gConnString, "PROVIDER=SQLOLEDB;Server=PLANTA;Database =CARNES;UId=sa;Pwd=buena;");
  EXPECT_EQ(fake_.Server("PLANTA").Opens(), 1);
  // One attempt on CAIDO means that the question comes at the first failure and that Yes does not
  // try the old parameters again before showing the form.
  EXPECT_EQ(fake_.Server("CAIDO").OpenAttempts(), 1);
}

// A database the server does not have fails after the open: Yes and new
// parameters open the connection again with them, and the flag tells that
// it is open.
TEST_F(DbDllTest, YesAfterAFailureOnTheOpenConnectionOpensItAgainWithTheNewParameters) {
  testsupport::TestDb base;
  DB_Dll& db = gDB_Dll();
  db.gServidor = "SQLITE";
  // The given string leads to a database that exists, so the open itself works. What fails is this
  // other name, held in gDBName.
  db.gDBName = "NO_EXISTE";
  prompts_.ExpectMsgBox(HasSubstr("Desea Intentarlo Nuevamente"), ui::kAnswerYes, 20)
      .ExpectAccessForm(Formulario("SQLITE", base.Name(), "ana", "clave", 0));
  db.OpenServerADODB(false, adodb::adUseClient, base.ConnectionString(), true, true);

  const std::string nueva =
      "PROVIDER=SQLOLEDB;Server=SQLITE;Database =" + base.Name() + ";UId=ana;Pwd=clave;";
  EXPECT_TRUE(db.gOpenFlag);
  EXPECT_EQ(db.gConnString, nueva);
  // The connection is asked as well as the instance. gConnString could already hold the new
  // parameters while the connection still ran on the old ones.
  EXPECT_EQ(db.gCnn().ConnectionString(), nueva);
  EXPECT_EQ(db.gCnn().State(), adodb::adStateOpen);
  EXPECT_EQ(db.gCnn().DefaultDatabase(), base.Name());
}

TEST_F(DbDllTest, NoToTheConnectionQuestionLeavesTheFlagFalse) {
  DB_Dll& db = gDB_Dll();
  db.gServidor = "CAIDO";
  fake_.Server("CAIDO").FailOpens(-1);
  prompts_.ExpectMsgBox(HasSubstr("Desea Intentarlo Nuevamente"), ui::kAnswerNo);
  db.OpenServerADODB(false, adodb::adUseClient, "", false, true);
  EXPECT_FALSE(db.gOpenFlag);
  // No ends the call at once: neither another attempt nor the access form follows.
  EXPECT_EQ(fake_.Server("CAIDO").OpenAttempts(), 1);
}

// The same failure as in the test above, but with MuestraError false. The caller has only
// gOpenFlag to learn that the open failed.
TEST_F(DbDllTest, AFailedSecondaryOpenIsSilentAndFalse) {
  DB_Dll& db = gDB_Dll();
  db.gServidor = "CAIDO";
  fake_.Server("CAIDO").FailOpens(-1);
  db.OpenServerADODB(false, adodb::adUseClient, "", true, false);
  EXPECT_FALSE(db.gOpenFlag);
  EXPECT_TRUE(prompts_.Records().empty());
}

// ---- Already open ---------------------------------------------------------

TEST_F(DbDllTest, AnOpenConnectionIsClosedAndOpenedOnceMore) {
  DB_Dll& db = AbreFake();
  db.OpenServerADODB(false, adodb::adUseClient, testsupport::FakeConnectionString(), false, false);
  EXPECT_TRUE(db.gOpenFlag);
  // The first Open belongs to AbreFake. The second call finds the connection open, closes it and
  // opens it just one more time.
  EXPECT_THAT(fake_.Server().Calls(), ElementsAre("Open", "Close", "Open"));
}

TEST_F(DbDllTest, ASecondAlreadyOpenEndsTheCall) {
  const adodb::Diagnostic abierta{"", 0, "Operation is not allowed when the object is open.",
                                  "ADODB.Connection"};
  for (bool muestra : {false, true}) {
    SCOPED_TRACE(muestra);
    ReiniciaDbDll(gDB_Dll());
    // The test body runs twice. Without clearing the fake servers, the attempts of the first round
    // would be added to the two expected in the second.
    adodb::ResetFakeServers();
    DB_Dll& db = AbreFake();
    // Scripted after AbreFake has opened, or the single failure would be spent on that first open
    // instead of on the reopening.
    fake_.Server().FailOpens(1, basic::err::kObjectOpen, abierta);
    // With MuestraError the user sees only the text of the error and an OK button. The connection
    // question is not asked for this error, so there is no way back to the form from here.
    if (muestra) {
      prompts_.ExpectMsgBox("Operation is not allowed when the object is open.", ui::kAnswerOk,
                            ui::kOkOnly, "");
    }
    db.OpenServerADODB(false, adodb::adUseClient, testsupport::FakeConnectionString(), false,
                       muestra);
    EXPECT_FALSE(db.gOpenFlag);
    // One attempt from AbreFake and one from the second call. An already-open error on the
    // reopening is not answered with another round of closing and opening, which could go on
    // without end.
    EXPECT_EQ(fake_.Server().OpenAttempts(), 2);
    prompts_.VerifyAndClear();
  }
}

// ---- Administrator flag -----------------------------------------------------

struct AdminCaso {
  const char* usuario;
  bool administrador;
};

// Of the values stored in Administrador only 1 gives rights; -1, 0, NULL and an empty text do not,
// nor does having no row, as with nadie. The name is compared without its outer blanks, so " uno "
// finds uno.
TEST_F(DbDllTest, OnlyAnAdministradorOfOneGivesRights) {
  testsupport::TestDb base;
  {
    // The rows go in through a connection of their own, closed before the cases start, so the
    // instance under test has run nothing when it reads the table.
    adodb::Connection cn;
    cn.Open(base.ConnectionString());
    cn.Execute(
        "INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, Administrador) VALUES "
        "('uno', 'dorvial', 1), ('menosuno', 'dorvial', -1), ('cero', 'dorvial', 0), "
        "('nulo', 'dorvial', NULL), ('vacio', 'dorvial', '')");
    cn.Close();
  }
  const std::vector<AdminCaso> casos = {
      {"uno", true},   {" uno ", true},  {"menosuno", false}, {"cero", false},
      {"nulo", false}, {"vacio", false}, {"nadie", false},
  };
  for (const AdminCaso& caso : casos) {
    SCOPED_TRACE(caso.usuario);
    DB_Dll& db = gDB_Dll();
    ReiniciaDbDll(db);
    db.gDBName = base.Name();
    gUsuarioActual = caso.usuario;
    db.OpenServerADODB(false, adodb::adUseClient, base.ConnectionString(), true, true);
    ASSERT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gEsAdmin, caso.administrador);
    // Without MuestraError the user table alone makes the user an administrator.
    db.gCnn().Close();
    // Put back to False so that the True expected next can come only from the second open and not
    // from what the first one left.
    db.gEsAdmin = false;
    db.OpenServerADODB(false, adodb::adUseClient, base.ConnectionString(), true, false);
    // This holds for every case, even nadie, who has no row in TA_USUARIOS: with MuestraError
    // false the outcome does not depend on Administrador.
    EXPECT_TRUE(db.gEsAdmin);
  }
  EXPECT_TRUE(prompts_.Records().empty());
}

// ---- Reconnecting ----------------------------------------------------------

TEST_F(DbDllTest, ReconnectingUsesTheInstancesOwnUserAndPassword) {
  // The main instance gets credentials of its own so that a reconnection which took them from
  // gDB_Dll() would show up as principal in LastOpen().
  gDB_Dll().gUsuario = "principal";
  gDB_Dll().gUserPassWord = "clave-principal";
  DB_Dll otra;
  otra.gUsuario = "remoto";
  otra.gUserPassWord = "clave-remota";
  otra.OpenServerADODB(false, adodb::adUseClient, testsupport::FakeConnectionString("REMOTO"),
                       false, false);
  ASSERT_TRUE(otra.gOpenFlag);
  otra.ReintentaConectar();
  EXPECT_TRUE(otra.gOpenFlag);
  EXPECT_EQ(fake_.Server("REMOTO").LastOpen().user, "remoto");
  EXPECT_EQ(fake_.Server("REMOTO").LastOpen().password, "clave-remota");
  // Read after the reconnection, so the time-out of 90 has to hold on the reopened connection as
  // well as after a first open.
  EXPECT_EQ(otra.gCnn().CommandTimeout(), 90);
}

// The plain failure of FailOpens ends ReintentaConectar without a box, so callers must look at
// gOpenFlag afterwards. The login refusal in the next test does show one.
TEST_F(DbDllTest, AFailedReconnectLeavesTheFlagFalse) {
  DB_Dll& db = AbreFake();
  fake_.Server().FailOpens(1);
  db.ReintentaConectar();
  EXPECT_FALSE(db.gOpenFlag);
  EXPECT_TRUE(prompts_.Records().empty());
  // The single scripted failure has been used up, so this attempt works: a failed reconnection
  // leaves the instance able to try again with what it holds.
  db.ReintentaConectar();
  EXPECT_TRUE(db.gOpenFlag);
}

TEST_F(DbDllTest, IgnoreAfterAFailedReconnectDoesNotClaimTheConnectionIsOpen) {
  DB_Dll& db = AbreFake();
  fake_.Server().FailOpens(1, basic::err::kLoginFailed,
                           adodb::Diagnostic{"28000", 18456, "Login failed.", "x"});
  prompts_.ExpectMsgBox(HasSubstr("Login failed."), ui::kAnswerIgnore, 18);
  db.ReintentaConectar();
  EXPECT_FALSE(db.gOpenFlag);
  // The box is titled with AbrirRecordset although the caller was ReintentaConectar, so the title
  // does not tell which of the two roads failed.
  ExpectUnaCajaDeAbrirRecordset();
}

// ---- Statements and recordsets on a real database -------------------------

TEST_F(DbDllTest, RunsStatementsAndReadsRecordsetsOnARealDatabase) {
  testsupport::TestDb base;
  DB_Dll& db = gDB_Dll();
  db.gDBName = base.Name();
  db.OpenServerADODB(false, adodb::adUseClient, base.ConnectionString(), false, false);
  ASSERT_TRUE(db.gOpenFlag);

  long afectados = 0;
  // A variable and not a literal, because EjecutaConsultaSQL rewrites the text it is given and the
  // test looks at the result. The marker is removed whatever its case: @Admin_ here, @ADMIN_ in
  // the rewriting test.
  std::string sql =
      "INSERT INTO @Admin_TA_USUARIOS (NOMBRE, SISTEMA, Administrador) VALUES ('ana', 'dorvial', "
      "1), ('luis', 'dorvial', 0)";
  db.EjecutaConsultaSQL(sql, &afectados);
  EXPECT_EQ(afectados, 2);
  // The caller's variable comes back without the marker.
  EXPECT_EQ(sql.find("@Admin_"), std::string::npos);
  EXPECT_EQ(db.gCnn().Errors().Count(), 0);

  adodb::Recordset rs;
  db.AbrirRecordset("SELECT NOMBRE FROM TA_USUARIOS with(nolock) ORDER BY NOMBRE", rs);
  ASSERT_EQ(rs.State(), adodb::adStateOpen);
  std::vector<std::string> nombres;
  // The field is asked for as nombre while the query names it NOMBRE, so the lookup must not
  // depend on case.
  for (; !rs.Eof(); rs.MoveNext()) nombres.push_back(rs.Fields()["nombre"].Value().AsString());
  EXPECT_THAT(nombres, ElementsAre("ana", "luis"));
  // Reopening the same recordset closes it first.
  db.AbrirRecordset("SELECT COUNT(*) AS N FROM TA_USUARIOS", rs);
  EXPECT_EQ(rs.Fields()[0].Value().ToLong(), 2);
  db.CierraRecordset(rs);
  EXPECT_EQ(rs.State(), adodb::adStateClosed);

  // Rows handed back by a statement.
  std::shared_ptr<adodb::Recordset> filas;
  // The count of rows is optional, so a caller that wants only the rows passes null for it. The
  // recordset comes back through the shared pointer, which starts out empty.
  db.EjecutaConsultaSQL("SELECT NOMBRE FROM TA_USUARIOS WHERE Administrador = 1", nullptr, &filas);
  ASSERT_TRUE(filas);
  EXPECT_EQ(filas->Fields()[0].Value().AsString(), "ana");
  EXPECT_TRUE(prompts_.Records().empty());
}

TEST_F(DbDllTest, AFailedStatementLeavesItsErrorsUntilTheNextStatementRuns) {
  testsupport::TestDb base;
  DB_Dll& db = gDB_Dll();
  db.OpenServerADODB(false, adodb::adUseClient, base.ConnectionString(), false, false);
  ASSERT_TRUE(db.gOpenFlag);
  db.EjecutaConsultaSQL(
      "INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA) VALUES ('ana', 'dorvial'), ('ana', 'dorvial')");
  // The call neither throws nor shows a box when a statement fails. Errors() on the connection is
  // all the caller has to notice it, so the errors must not be cleared on the way out.
  ASSERT_GT(db.gCnn().Errors().Count(), 0);
  EXPECT_EQ(db.gCnn().Errors()[0].NativeError(), 2627);
  // A good statement afterwards is not made to look failed by the stale error.
  db.EjecutaConsultaSQL("UPDATE TA_USUARIOS SET Administrador = 0");
  EXPECT_EQ(db.gCnn().Errors().Count(), 0);
  EXPECT_TRUE(prompts_.Records().empty());
}

TEST_F(DbDllTest, AFailedTruncationKeepsItsErrors) {
  DB_Dll& db = AbreFake();
  // 8152 is SQL Server's number for data that would be truncated. As with the duplicate key above,
  // it has to reach the caller through Errors().
  fake_.Server().FailStatement(
      "UPDATE", basic::err::kCommandError,
      adodb::Diagnostic{"22001", 8152, "String or binary data would be truncated.", "x"});
  db.EjecutaConsultaSQL("UPDATE T SET A = 'muy largo'");
  ASSERT_EQ(db.gCnn().Errors().Count(), 1);
  EXPECT_EQ(db.gCnn().Errors()[0].NativeError(), 8152);
}

TEST_F(DbDllTest, OracleRewritingFollowsTheProviderNotTheWordOracle) {
  DB_Dll& db = gDB_Dll();
  // A SQL Server database that happens to be called ORACLE_HIST.
  db.OpenServerADODB(false, adodb::adUseClient,
                     "PROVIDER=FAKE;Server=PLANTA;Database =ORACLE_HIST;", false, false);
  // ISNULL is what gives the rewriting away: on Oracle it would become NVL. Here the text must
  // reach the server untouched, although the database name contains ORACLE.
  db.EjecutaConsultaSQL("UPDATE T SET A = ISNULL(B, 0)");
  EXPECT_THAT(fake_.Server().Statements(), ElementsAre("UPDATE T SET A = ISNULL(B, 0)"));

  EXPECT_TRUE(EsProveedorOracle("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;"));
  EXPECT_TRUE(EsProveedorOracle("PROVIDER=MSDAORA;Data Source=ORCL;"));
  // MSDASQL is the general ODBC provider and says nothing about the server, so in this form the
  // driver's name decides.
  EXPECT_TRUE(EsProveedorOracle("PROVIDER=MSDASQL;DRIVER={Oracle in OraClient11g};DBQ=ORCL;"));
  EXPECT_FALSE(EsProveedorOracle("PROVIDER=SQLOLEDB;Server=ORACLE;Database =ORACLE;"));
  // The word sits in a quoted password that also contains a semicolon. Cutting the string at every
  // semicolon would tear the value apart; it has to be read as one password and ignored.
  EXPECT_FALSE(EsProveedorOracle("PROVIDER=SQLOLEDB;Server=X;Pwd=\"Oracle;\";"));
}

TEST_F(DbDllTest, AnOracleConnectionRunsStatementsThroughTheScriptRunner) {
  DB_Dll& db = gDB_Dll();
  db.gServidor = "ORASRV#";
  db.gDBName = "ORCL";
  db.OpenServerADODB(false, adodb::adUseClient, "", false, false);
  ASSERT_TRUE(db.gOpenFlag);
  db.EjecutaConsultaSQL("UPDATE T SET A = ISNULL(B, 0)");
  // The fake server is looked up as ORCL and not ORASRV#, because the Oracle string carries only
  // the Data Source.
  ASSERT_EQ(fake_.Server("ORCL").Statements().size(), 1u);
  EXPECT_THAT(fake_.Server("ORCL").Statements()[0], HasSubstr("NVL("));
}

// ---- Lost connection ----------------------------------------------------------

const std::string kPreguntaPerdida =
    "\r\n\r\n\r\nSe perdio la conexion con la base de datos CARNES\r\n Servidor PLANTA\r\n\r\n"
    "Elija SI para reintentar conectarse\r\nElija NO para cerrar la aplicacion\r\n\r\n\r\n";

TEST_F(DbDllTest, ExecutingOnALostLinkTriesFourTimesThenAsksAndNoEndsTheProgram) {
  DB_Dll& db = AbreFake();
  fake_.Server().LoseLink();
  // LoseLink breaks the connection already open, and this makes every reconnection fail too, so
  // the loop can end only through the question.
  fake_.Server().FailOpens(-1);
  prompts_.ExpectMsgBox(kPreguntaPerdida, ui::kAnswerYes, 20, "AVISO AL OPERADOR")
      .ExpectMsgBox(kPreguntaPerdida, ui::kAnswerNo, 20, "AVISO AL OPERADOR");
  const int antes = fake_.Server().OpenAttempts();
  EXPECT_THROW(db.EjecutaConsultaSQL("UPDATE T SET A = 1"), basic::ProgramEnded);
  // Four attempts before the first question, one more after Yes.
  EXPECT_EQ(fake_.Server().OpenAttempts() - antes, 5);
  // In the tests the end of the program is the exception ProgramEnded, with the value 0 noted once
  // in process.ends. Code after the call does not run, as it would not in the real program.
  EXPECT_THAT(fake_.process.ends, ElementsAre(0));
}

TEST_F(DbDllTest, ExecutingOnALostLinkReconnectsAndRepeatsTheStatement) {
  DB_Dll& db = AbreFake();
  fake_.Server().LoseLink();
  // Four failed attempts, the question, and Yes reconnects.
  fake_.Server().FailOpens(4);
  prompts_.ExpectMsgBox(kPreguntaPerdida, ui::kAnswerYes, 20, "AVISO AL OPERADOR");
  long afectados = 0;
  fake_.Server().OnStatementAffecting("UPDATE", 7);
  db.EjecutaConsultaSQL("UPDATE T SET A = 1", &afectados);
  EXPECT_EQ(afectados, 7);
  EXPECT_TRUE(db.gOpenFlag);
  EXPECT_EQ(db.gCnn().Errors().Count(), 0);
  // The statement appears twice because the fake server also records the one that met the lost
  // link. The first brought nothing back; the 7 rows come from the repetition after Yes.
  EXPECT_THAT(fake_.Server().Statements(), ElementsAre("UPDATE T SET A = 1", "UPDATE T SET A = 1"));
}

TEST_F(DbDllTest, AStatementIsRepeatedAfterAtMostTwoGoodReconnections) {
  DB_Dll& db = AbreFake();
  // Here opening works every time and it is the statement that keeps failing with a lost link, so
  // counting failed opens would not stop the loop.
  fake_.Server().FailStatement("UPDATE", kLinkFailure, adodb::FakeLinkLostDiagnostic());
  db.EjecutaConsultaSQL("UPDATE T SET A = 1");
  EXPECT_EQ(fake_.Server().Statements().size(), 3u);
  // One open from AbreFake and three reconnections. The statement runs once and is repeated after
  // the first two; after the third the call gives up without repeating it, hence 3 statements
  // against 4 opens.
  EXPECT_EQ(fake_.Server().Opens(), 1 + 3);
  EXPECT_TRUE(prompts_.Records().empty());
}

// Each instance decides on its own connection's errors: a secondary
// instance that loses its link reconnects and repeats without touching the
// main one, and a stale lost link on the main connection never makes another
// instance's ordinary failure reconnect anything.
TEST_F(DbDllTest, AnInstanceReadsTheErrorsOfItsOwnConnection) {
  DB_Dll& principal = AbreFake();
  DB_Dll otra;
  otra.OpenServerADODB(false, adodb::adUseClient, testsupport::FakeConnectionString("ESTAD"), false,
                       false);
  ASSERT_TRUE(otra.gOpenFlag);

  fake_.Server("ESTAD").LoseLink();
  otra.EjecutaConsultaSQL("UPDATE T SET A = 1");
  EXPECT_THAT(fake_.Server("ESTAD").Statements(),
              ElementsAre("UPDATE T SET A = 1", "UPDATE T SET A = 1"));
  EXPECT_EQ(fake_.Server("ESTAD").Opens(), 2);
  EXPECT_EQ(otra.gCnn().Errors().Count(), 0);
  // PLANTA has just the open made by AbreFake: the reconnection of otra has not touched it.
  EXPECT_EQ(fake_.Server("PLANTA").Opens(), 1);

  // The main connection keeps a lost link of a transaction statement ...
  fake_.Server("PLANTA").LoseLink();
  principal.EjecutaConsultaSQL("BEGIN TRANSACTION");
  ASSERT_EQ(principal.gCnn().Errors().Count(), 1);
  // ... while the other instance fails for a reason of its own.
  fake_.Server("ESTAD").FailStatement("SELEC", basic::err::kCommandError,
                                      adodb::Diagnostic{"42000", 102, "Incorrect syntax.", "x"});
  otra.EjecutaConsultaSQL("SELEC 1");
  EXPECT_EQ(fake_.Server("PLANTA").OpenAttempts(), 1);
  // Its first open and the earlier reconnection. The syntax error added none, although the main
  // connection still holds a lost link in its errors at that moment.
  EXPECT_EQ(fake_.Server("ESTAD").OpenAttempts(), 2);
  ASSERT_EQ(otra.gCnn().Errors().Count(), 1);
  EXPECT_EQ(otra.gCnn().Errors()[0].NativeError(), 102);
  EXPECT_TRUE(prompts_.Records().empty());
}

TEST_F(DbDllTest, TransactionStatementsNeverReconnect) {
  DB_Dll& db = AbreFake();
  fake_.Server().LoseLink();
  db.EjecutaConsultaSQL("BEGIN TRANSACTION \r\rUPDATE T SET A = 1\r");
  // Only the open of AbreFake. A batch that begins with BEGIN TRANSACTION is recognized by its
  // text, so this holds without BeginTrans having been called, and the lost link stays in Errors()
  // as native error 11.
  EXPECT_EQ(fake_.Server().OpenAttempts(), 1);
  ASSERT_EQ(db.gCnn().Errors().Count(), 1);
  EXPECT_EQ(db.gCnn().Errors()[0].NativeError(), 11);
}

// A lost link inside a transaction the caller opened with BeginTrans: the
// server has undone the transaction, so no road of the data layer reconnects
// and runs its statement again (it would run, and be committed, outside the
// transaction); the failure reaches the caller and the transaction fails as
// a whole. Once the caller has ended it, a lost link is answered as always.
TEST_F(DbDllTest, ALostLinkInsideATransactionIsNeverAnsweredByRunningTheStatementAgain) {
  DB_Dll& db = AbreFake();
  fake_.Server().OnStatement("SELECT", adodb::FakeResult({"A"}, {{basic::Variant("x")}}));
  // One way of running a statement through the data layer. Each is put through the same steps in
  // the loop below, so a new method that reconnects on its own should get a row here.
  struct Camino {
    const char* nombre;
    std::function<void()> ejecutar;
    bool caja;  // the road shows its error box (answered Abort)
  };
  // Declared before the table because the lambdas hold a reference to it, and it has to outlive
  // them.
  adodb::Recordset rs;
  const std::vector<Camino> caminos = {
      {"EjecutaConsultaSQL", [&] { db.EjecutaConsultaSQL("UPDATE T SET A = 2"); }, false},
      {"AbrirRecordset", [&] { db.AbrirRecordset("SELECT A FROM T", rs); }, true},
      {"ExisteEnTabla", [&] { db.ExisteEnTabla("T", "1", "A", nullptr, 3, "", true); }, true},
      {"DatosTabla", [&] { db.DatosTabla("T", "1", "A", "A", 3, "", true, true); }, false},
  };
  for (const Camino& camino : caminos) {
    SCOPED_TRACE(camino.nombre);
    // Each round ends with the link lost, so the next one needs a working connection before
    // BeginTrans. The first round finds the one from AbreFake.
    if (fake_.Server().LinkLost()) db.ReintentaConectar();
    const size_t hechas = fake_.Server().Committed().size();
    db.gCnn().BeginTrans();
    // This statement succeeds inside the transaction before the link breaks. It must be missing
    // from Committed() afterwards, just like the one that meets the failure.
    db.EjecutaConsultaSQL("UPDATE T SET A = 1");
    fake_.Server().LoseLink();
    // Counted after the ReintentaConectar above, so any difference afterwards is a reconnection
    // made by the road itself.
    const int intentos = fake_.Server().OpenAttempts();
    if (camino.caja)
      prompts_.ExpectMsgBox(HasSubstr("General network error"), ui::kAnswerAbort, 18);
    camino.ejecutar();
    prompts_.VerifyAndClear();
    EXPECT_EQ(fake_.Server().OpenAttempts(), intentos);
    // The commit has to fail, because the server no longer has the transaction; a quiet success
    // would tell the caller that its first UPDATE was stored. The attempt also ends the
    // transaction, which lets the next round reconnect.
    EXPECT_THROW(db.gCnn().CommitTrans(), basic::RuntimeError);
    EXPECT_EQ(fake_.Server().Committed().size(), hechas);
  }
  db.gCnn().Errors().Clear();
  // The last road left the link lost and nothing has reconnected it. This statement does so by
  // itself and is run again, which shows that the ban ended with the transaction.
  db.EjecutaConsultaSQL("UPDATE T SET A = 3");
  EXPECT_EQ(db.gCnn().Errors().Count(), 0);
  EXPECT_EQ(fake_.Server().Committed().back(), "UPDATE T SET A = 3");
}

TEST_F(DbDllTest, OpeningOnALostLinkTriesTwiceThenAsks) {
  DB_Dll& db = AbreFake();
  fake_.Server().LoseLink();
  fake_.Server().FailOpens(-1);
  prompts_.ExpectMsgBox(kPreguntaPerdida, ui::kAnswerNo, 20, "AVISO AL OPERADOR");
  adodb::Recordset rs;
  const int antes = fake_.Server().OpenAttempts();
  EXPECT_THROW(db.AbrirRecordset("SELECT * FROM T", rs), basic::ProgramEnded);
  // Two attempts before the question when opening a recordset, against four when executing a
  // statement.
  EXPECT_EQ(fake_.Server().OpenAttempts() - antes, 2);
}

TEST_F(DbDllTest, OpeningAfterAGoodFirstReconnectReportsTheError) {
  DB_Dll& db = AbreFake();
  // The last argument limits the failure to one SELECT, so a repeated query can succeed.
  fake_.Server().FailStatement("SELECT", kLinkFailure, adodb::FakeLinkLostDiagnostic(), 1);
  prompts_.ExpectMsgBox(HasSubstr("General network error"), ui::kAnswerRetry, 18);
  fake_.Server().OnStatement("SELECT", adodb::FakeResult({"A"}, {{basic::Variant("x")}}));
  adodb::Recordset rs;
  // Unlike EjecutaConsultaSQL, this does not repeat the query on its own after a good
  // reconnection. The SELECT fails, the link is opened again, the box appears all the same, and
  // only the answer Retry runs the query that returns x.
  db.AbrirRecordset("SELECT A FROM T", rs);
  EXPECT_EQ(fake_.Server().Opens(), 2);
  ASSERT_EQ(rs.State(), adodb::adStateOpen);
  EXPECT_EQ(rs.Fields()["A"].Value().AsString(), "x");
  ExpectUnaCajaDeAbrirRecordset();
}

// ---- Closing recordsets ------------------------------------------------------

TEST_F(DbDllTest, ClosingLeavesAClosedRecordsetAloneAndCancelsAnEdit) {
  testsupport::TestDb base;
  DB_Dll& db = gDB_Dll();
  db.OpenServerADODB(false, adodb::adUseClient, base.ConnectionString(), false, false);
  adodb::Recordset rs;
  // This recordset was never opened. Closing it must do nothing, since closing a closed recordset
  // is an error in ADO.
  db.CierraRecordset(rs);
  EXPECT_EQ(rs.State(), adodb::adStateClosed);

  db.AbrirRecordset("select  top 1 * from AUX_ERR  with(nolock) ", rs, nullptr,
                    adodb::adOpenDynamic, adodb::adLockOptimistic);
  ASSERT_EQ(rs.State(), adodb::adStateOpen);
  // Leaves a row half entered. ADO refuses to close a recordset while an edit is pending, so
  // CierraRecordset has to cancel the edit before closing.
  rs.AddNew();
  rs.Fields()["Proceso"].SetValue(basic::Variant("utbovrix"));
  db.CierraRecordset(rs);
  EXPECT_EQ(rs.State(), adodb::adStateClosed);
  EXPECT_TRUE(prompts_.Records().empty());
  // The row being added was dropped.
  db.AbrirRecordset("SELECT COUNT(*) FROM AUX_ERR", rs);
  EXPECT_EQ(rs.Fields()[0].Value().ToLong(), 0);
}

// ---- Local database files ------------------------------------------------

TEST_F(DbDllTest, ALocalFileIsChosenAndOpenedWithTheEmbeddedEngine) {
  testsupport::TestDb base;
  DB_Dll& db = gDB_Dll();
  db.gProveedor = db.pJETOLEDB40();
  // First a file that is not there, then the dialog gives the real one.
  db.gDBName = base.Folder() + "/falta.mdb";
  prompts_.ExpectOpenFile(base.Path(), "Base de Datos de Microsoft Access |*.MDB");
  // The last two arguments are the names that the user and password take in the string; here both
  // values are empty, giving ";User ID=;Password=;".
  db.OpenLocalADODB("", "User ID", "Password");
  EXPECT_TRUE(db.gOpenFlag);
  // The path chosen in the dialog replaces the missing one in gDBName, so later uses of the
  // instance point at the file that was really opened.
  EXPECT_EQ(db.gDBName, base.Path());
  EXPECT_EQ(db.gConnString, "PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =" + base.Path() +
                                ";User ID=;Password=;");
  EXPECT_EQ(prompts_.Records().at(0).title, "Buscar Base de Datos");
}

TEST_F(DbDllTest, LeavingTheFileDialogOpensNothing) {
  DB_Dll& db = gDB_Dll();
  db.gProveedor = db.pJETOLEDB40();
  prompts_.ExpectOpenFile(std::nullopt);
  db.OpenLocalADODB("", "User ID", "Password");
  EXPECT_FALSE(db.gOpenFlag);
  EXPECT_EQ(db.gCnn().State(), adodb::adStateClosed);
}

// A refused database password: the stored one is tried once, then the user
// is asked for as long as a password is typed; an empty answer gives up with
// the error's box, so a wrong stored password never loops.
TEST_F(DbDllTest, ARefusedLocalPasswordIsTriedStoredOnceThenAsked) {
  testsupport::TestDb base;  // an existing file: the refusal is about the password
  const adodb::Diagnostic refusal{"3031", -534709256, "Not a valid password.",
                                  "Microsoft JET Database Engine"};
  const std::string inicio =
      "PROVIDER=FAKE;Data Source =" + base.Path() + ";User ID=;Password=guardada;";
  // The attempts counted are the first one without a database password, one with the stored
  // password if gIgnoraPassWord is true, and one for each password typed. In the last case that
  // makes 1 + 1 + 1 = 3, because the empty answer ends the loop without an attempt.
  struct Caso {
    const char* nombre;
    bool guardada;  // gIgnoraPassWord
    int rechazos;   // opens refused before one succeeds (-1: every one)
    std::vector<std::string> tecleadas;
    int intentos;
    bool abierta;
    std::string cadena;
  };
  const std::vector<Caso> casos = {
      {"stored password accepted",
       true,
       1,
       {},
       2,
       true,
       inicio + "Jet OLEDB:Database Password=guardada;"},
      {"typed password accepted",
       false,
       1,
       {"tecleada"},
       2,
       true,
       inicio + " Jet OLEDB:Database Password=tecleada;"},
      {"stored refused, then typed",
       true,
       2,
       {"tecleada"},
       3,
       true,
       inicio + " Jet OLEDB:Database Password=tecleada;"},
      {"always refused: stored once, typed once, then given up",
       true,
       -1,
       {"otra", ""},
       3,
       false,
       ""},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    DB_Dll& db = gDB_Dll();
    ReiniciaDbDll(db);
    // Clears the count of attempts and any refusals left over; the last case refuses without
    // limit.
    adodb::ResetFakeServers();
    db.gProveedor = "FAKE";
    db.gDBName = base.Path();
    db.gUserPassWord = "guardada";
    db.gIgnoraPassWord = basic::Variant(caso.guardada);
    fake_.Server(base.Path()).FailOpens(caso.rechazos, kLinkFailure, refusal);
    // Each password typed needs its own input box in the script, queued in the order in which they
    // will be asked for.
    for (const std::string& clave : caso.tecleadas) {
      prompts_.ExpectInputBox("ingrese el password:", clave, "Password Access");
    }
    if (!caso.abierta) {
      prompts_.ExpectMsgBox("-2147467259  Not a valid password.", ui::kAnswerOk, ui::kCritical, "");
    }
    db.OpenLocalADODB("", "User ID", "Password");
    EXPECT_EQ(db.gOpenFlag, caso.abierta);
    EXPECT_EQ(fake_.Server(base.Path()).OpenAttempts(), caso.intentos);
    // When every attempt is refused the string is left unchecked; the flag and the number of
    // attempts are what that case promises.
    if (caso.abierta) {
      EXPECT_EQ(db.gConnString, caso.cadena);
    }
    prompts_.VerifyAndClear();
  }
}

// ---- Statement rewriting and the remote variant ------------------------------

struct ReescrituraCaso {
  const char* nombre;
  std::string sentencia, enviada;
};

TEST_F(DbDllTest, StatementsLoseTheAdminMarkerAndOnlyAbrirRecordsetAlwaysRedirects) {
  DB_Dll& db = AbreFake();
  // AbreFake opens with ValidaAdmin False, which leaves this True. The redirection to the SS_
  // names is tested for a user without rights.
  db.gEsAdmin = false;
  const std::vector<ReescrituraCaso> casos = {
      {"plain statement: marker removed, no synonyms", "UPDATE @ADMIN_MA_CUENTAS SET A = 1 ",
       "UPDATE MA_CUENTAS SET A = 1 "},
      {"no synonyms without CREATE and DROP", "DELETE FROM MA_CUENTAS WHERE A = 1",
       "DELETE FROM MA_CUENTAS WHERE A = 1"},
      {"CREATE and DROP without DELETE: synonyms",
       "DROP VIEW V1 CREATE VIEW V1 AS SELECT * FROM MA_CUENTAS ",
       "DROP VIEW V1 CREATE VIEW V1 AS SELECT * FROM SS_MA_CUENTAS "},
  };
  for (const ReescrituraCaso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    // A copy, because the call rewrites its argument and the table is constant. The rewritten
    // variable and the text received by the server must then be the same.
    std::string sentencia = caso.sentencia;
    db.EjecutaConsultaSQL(sentencia);
    EXPECT_EQ(sentencia, caso.enviada);
    EXPECT_EQ(fake_.Server().Statements().back(), caso.enviada);
  }
  fake_.Server().OnStatement("SELECT", adodb::FakeResult({"A"}, {{basic::Variant(1)}}));
  adodb::Recordset rs;
  // A plain SELECT with neither CREATE nor DROP. EjecutaConsultaSQL would leave MA_CUENTAS as it
  // is, but AbrirRecordset turns it into SS_MA_CUENTAS, also in the caller's variable.
  std::string consulta = "SELECT * FROM MA_CUENTAS WHERE CODIGO = 1";
  db.AbrirRecordset(consulta, rs);
  EXPECT_EQ(consulta, "SELECT * FROM SS_MA_CUENTAS WHERE CODIGO = 1");
  EXPECT_EQ(fake_.Server().Statements().back(), consulta);
}

struct RemotaCaso {
  long numero;
  bool mensaje;
};

TEST_F(DbDllTest, TheRemoteVariantShowsOnlyUnexpectedErrors) {
  DB_Dll& db = AbreFake();
  const std::vector<RemotaCaso> casos = {
      {basic::err::kUnspecified, false}, {basic::err::kCommandError, false},
      {basic::err::kNoSuchTable, false}, {basic::err::kIntegrityViolation, false},
      {basic::err::kTimeout, true},
  };
  for (const RemotaCaso& caso : casos) {
    SCOPED_TRACE(caso.numero);
    adodb::ResetFakeServers();
    // Clearing the fake servers has also dropped their counts, so this reconnection is the single
    // attempt expected after the statement.
    db.ReintentaConectar();
    fake_.Server().FailStatement("UPDATE", caso.numero,
                                 adodb::Diagnostic{"HYT00", 0, "Se agoto el tiempo", "x"});
    if (caso.mensaje) {
      prompts_.ExpectMsgBox("Se agoto el tiempo", ui::kAnswerOk, 16, "Aviso al operador!!!");
    }
    db.EjecutaConsultaRSQL("UPDATE T SET A = 1");
    // No reconnection is tried.
    EXPECT_EQ(fake_.Server().OpenAttempts(), 1);
    prompts_.VerifyAndClear();
  }
  // Inside a transaction nothing is shown.
  const size_t mostrados = prompts_.Records().size();
  // The time-out is the one number that shows a box in the loop above. The silence here therefore
  // comes from the statement being a COMMIT TRANSACTION and not from the kind of error.
  fake_.Server().FailStatement("", basic::err::kTimeout, adodb::Diagnostic{"HYT00", 0, "x", "x"});
  db.EjecutaConsultaRSQL("COMMIT TRANSACTION");
  EXPECT_EQ(prompts_.Records().size(), mostrados);
}

TEST_F(DbDllTest, TheRemoteVariantDescribesOnlyItsLastStatement) {
  DB_Dll remota;
  remota.OpenServerADODB(false, adodb::adUseClient, testsupport::FakeConnectionString("REMOTO"),
                         false, false);
  ASSERT_TRUE(remota.gOpenFlag);
  fake_.Server("REMOTO").FailStatement(
      "UPDATE", basic::err::kCommandError,
      adodb::Diagnostic{"42000", 102, "Incorrect syntax near 'T'.", "x"}, 1);
  remota.EjecutaConsultaRSQL("UPDATE T SET A = 1");
  ASSERT_EQ(remota.gCnn().Errors().Count(), 1);
  EXPECT_EQ(remota.gCnn().Errors()[0].NativeError(), 102);
  // The next good statement is not made to look failed by the stale error.
  remota.EjecutaConsultaRSQL("UPDATE T SET A = 2");
  EXPECT_EQ(remota.gCnn().Errors().Count(), 0);
  // One record for each call: the remote variant does not repeat a statement that failed.
  EXPECT_EQ(fake_.Server("REMOTO").Statements().size(), 2u);
  EXPECT_TRUE(prompts_.Records().empty());
}

// ---- Error dialog and log --------------------------------------------------

std::string Lee(const std::string& archivo) {
  std::ifstream in(archivo, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct RespuestaCaso {
  int respuesta;
  const char* palabra;
};

TEST_F(DbDllTest, TheErrorDialogShowsLogsAndReturnsTheAnswer) {
  testsupport::TestDb carpeta;  // a data folder of its own
  basic::SetDataFolder(carpeta.Folder());
  const std::string log = basic::JoinPath(carpeta.Folder(), "KDERR.LOG");
  DB_Dll& db = gDB_Dll();
  const basic::RuntimeError error(basic::err::kNoConnection, "  Conexion cerrada.  ", "ADODB");

  // The blanks around the message are trimmed before it goes into the box and the log, and the
  // title is made of the source, the routine and the rest. With no buttons given the box uses 18.
  prompts_.ExpectMsgBox("Ha ocurrido el Siguiente Error (3709) Conexion cerrada.", ui::kAnswerRetry,
                        18, "ADODB - AbrirRecordset Aviso al operador!!! - 5 ");
  EXPECT_EQ(db.TratamientoErrores(error, std::nullopt, std::string("AbrirRecordset")), 4);
  // The time stamp is compared to the second, so this relies on the tests running with a set
  // clock.
  EXPECT_EQ(Lee(log),
            "03-16-2026 09:05:07 Rutina: - AbrirRecordset Mensaje Ha ocurrido el Siguiente Error "
            "(3709) Conexion cerrada. Respondió : Reintentar\r\n");

  // The answers are the button numbers of the message box, and the method returns them unchanged.
  // OK, which is 1, has no word of its own, so its log line ends after the colon and the blank.
  const std::vector<RespuestaCaso> casos = {
      {4, "Reintentar"}, {5, "Ignorar"}, {3, "Abortar"}, {2, "Cancelar"},
      {6, "Sí"},         {7, "No"},      {1, ""}};
  const basic::RuntimeError negativo(basic::err::kUnspecified, "Falla", "");
  for (const RespuestaCaso& caso : casos) {
    SCOPED_TRACE(caso.palabra);
    // Each case starts without a log, so that Lee returns the line of this answer alone.
    std::filesystem::remove(log);
    prompts_.ExpectMsgBox("Ha ocurrido el Siguiente Error (-2147467259) Falla", caso.respuesta, 0,
                          " Aviso al operador!!! - 5 ");
    // An explicit 0 is used as the button value and is not taken for a missing one. With neither
    // source nor routine, the title starts at " Aviso" and the log keeps two blanks after
    // "Rutina:".
    EXPECT_EQ(db.TratamientoErrores(negativo, 0), caso.respuesta);
    EXPECT_EQ(Lee(log), std::string("03-16-2026 09:05:07 Rutina:  Mensaje Ha ocurrido el Siguiente "
                                    "Error (-2147467259) Falla Respondió : ") +
                            caso.palabra + "\r\n");
  }
}

TEST_F(DbDllTest, TheErrorDialogWritesToTheChosenFileAndSurvivesAnUnwritableOne) {
  testsupport::TestDb carpeta;
  basic::SetDataFolder(carpeta.Folder());
  DB_Dll& db = gDB_Dll();
  const std::string elegido = basic::JoinPath(carpeta.Folder(), "otro.log");
  db.ArchivoErrores(basic::Variant(elegido));
  EXPECT_EQ(db.ArchivoErrores(), elegido);
  const basic::RuntimeError error(5, "Argumento no valido", "");
  prompts_.ExpectMsgBox(::testing::_, ui::kAnswerIgnore);
  EXPECT_EQ(db.TratamientoErrores(error), 5);
  EXPECT_THAT(Lee(elegido), HasSubstr("Respondió : Ignorar\r\n"));
  // Choosing a file replaces the default one: nothing may be written to KDERR.LOG as well.
  EXPECT_FALSE(std::filesystem::exists(basic::JoinPath(carpeta.Folder(), "KDERR.LOG")));

  // A log that cannot be opened (a missing folder, a folder in its place)
  // never stands in the way of the answer.
  for (const std::string& malo : {carpeta.Folder() + "/no/existe/KDERR.LOG", carpeta.Folder()}) {
    SCOPED_TRACE(malo);
    db.ArchivoErrores(basic::Variant(malo));
    prompts_.ExpectMsgBox(::testing::_, ui::kAnswerAbort);
    // The answer still comes back as 3, the button pressed, so a failure to write the log must be
    // swallowed inside the method and not thrown to a caller that is already handling an error.
    EXPECT_EQ(db.TratamientoErrores(error), 3);
  }

  // Error 0: nothing shown, nothing written.
  EXPECT_EQ(db.TratamientoErrores(basic::RuntimeError(0, "")), 0);
}

}  // namespace
}  // namespace data
