// The audit row of a document action and the error row of a failed save, on
// a real database.
#include "app/audit_rows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/error_handler.h"
#include "app/globals.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/field.h"
#include "platform/adodb/recordset.h"
#include "support/fake_db.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace app {
namespace {

// Each test gets its own database, opened through the global connection the program uses, calls
// the function under test and then reads the stored row back with a query. The user name and the
// extra parameter set here are globals that the expected rows contain, and they outlive the
// fixture, so the destructor empties them again for the next test.
class AuditRowsTest : public ::testing::Test {
 protected:
  AuditRowsTest() {
    data::gDB_Dll().OpenServerADODB(false, adodb::adUseClient, db_.ConnectionString(), false,
                                    false);
    EXPECT_TRUE(data::gDB_Dll().gOpenFlag);
    data::gUsuarioActual = "ana";
    gParametroAdicional = "SOLICITUD";
  }
  ~AuditRowsTest() override {
    // The destructor body runs before the members are destroyed, so the shared connection is
    // dropped while db_ still exists.
    data::gDB_Dll().SetCnn(nullptr);
    data::gDB_Dll().gOpenFlag = false;
    data::gUsuarioActual.clear();
    gParametroAdicional.clear();
  }

  // The only row of a table; fails the test when there is not exactly one.
  std::shared_ptr<adodb::Recordset> UnicaFila(const std::string& tabla) {
    auto filas = data::gDB_Dll().gCnn().Execute("SELECT * FROM " + tabla);
    EXPECT_FALSE(filas->Eof()) << tabla;
    return filas;
  }
  std::string Columna(adodb::Recordset& fila, const char* nombre) {
    return fila.Fields()[nombre].Value().ToString();
  }

  // Members are built in this order and destroyed in reverse, so the seams and the prompts are in
  // place before the database and outlast it.
  testsupport::FakeDbScope seams_;
  testsupport::ScriptedPrompts prompts_;  // nothing may be shown
  testsupport::TestDb db_;
};

TEST_F(AuditRowsTest, WritesEveryColumnOfTheAuditRow) {
  std::string complemento;
  // The log-in code with the last flag set gives "ER" even though the insert flag is also true.
  // The long texts show the cuts: 300 letters become 255, and the account is trimmed before it is
  // cut to 15 characters, since a cut made first would leave the leading space and only 14 digits.
  RegistrarAccionComprobante("LOG", "O'Brien", complemento, true, false, false,
                             std::string(300, 'u'), " 1234567890123456789 ", true);
  // The complement is passed by reference: an empty one comes back to the caller as "0", the value
  // that is stored.
  EXPECT_EQ(complemento, "0");
  auto fila = UnicaFila("V_MV_CPTEACCIONES");
  EXPECT_EQ(Columna(*fila, "TC"), "LOG");  // a letter code is stored unpadded
  EXPECT_EQ(Columna(*fila, "IdComprobante"), "O'Brien");
  EXPECT_EQ(fila->Fields()["IdComplemento"].Value().ToInt64(), 0);
  EXPECT_EQ(Columna(*fila, "Tipo_accion"), "ER");  // a refused log-in, whatever the flags
  EXPECT_EQ(fila->Fields()["FECHAHORA"].Value().ToDate(),
            *basic::Date::FromParts(2026, 3, 16, 9, 5, 7));
  EXPECT_EQ(Columna(*fila, "Usuario"), "ana");
  EXPECT_EQ(Columna(*fila, "PC"), "PUESTO1");
  EXPECT_EQ(Columna(*fila, "SYSTEMUSER"), std::string(255, 'u'));
  // The process is the program name, a space and gParametroAdicional; the error row below has the
  // program name alone.
  EXPECT_EQ(Columna(*fila, "Proceso"), "utbovrix SOLICITUD");
  EXPECT_EQ(Columna(*fila, "ProcesoLote"), "");
  EXPECT_EQ(Columna(*fila, "Cuenta"), "123456789012345");
}

TEST_F(AuditRowsTest, ActionAndComplementAsGiven) {
  struct Caso {
    bool alta, modificacion, error;
    std::string complemento;
    std::string accion;
    std::string complemento_guardado;
  };
  // The insert flag wins over the modification flag, as the first case sets both and expects "A";
  // with neither set the action is "B". A negative complement is a valid whole number and loses
  // only its surrounding spaces.
  const std::vector<Caso> casos = {
      {true, true, false, "7", "A", "7"},
      {false, true, false, "0", "M", "0"},
      {false, false, false, "12", "B", "12"},
      {false, false, false, " -3 ", "B", "-3"},
  };
  for (const Caso& caso : casos) {
    // UnicaFila selects without a filter, so a row left by the previous case would be the one
    // compared.
    data::gDB_Dll().gCnn().Execute("DELETE FROM V_MV_CPTEACCIONES");
    // A copy is passed because the call may rewrite its argument.
    std::string complemento = caso.complemento;
    RegistrarAccionComprobante("FC", "1", complemento, caso.alta, caso.modificacion, false, "op",
                               "", caso.error);
    auto fila = UnicaFila("V_MV_CPTEACCIONES");
    EXPECT_EQ(Columna(*fila, "Tipo_accion"), caso.accion);
    EXPECT_EQ(Columna(*fila, "IdComplemento"), caso.complemento_guardado);
  }
}

// The complement column holds whole numbers: a complement that is none (or
// that does not fit) would have the row refused by the server and lost. The
// row is written with 0, the text given is kept in the error log, and nothing
// of it reaches the statement.
TEST_F(AuditRowsTest, AComplementThatIsNoWholeNumberIsWrittenAsZeroAndLogged) {
  // The three fail in different ways: text with no usable number, digits followed by a letter, and
  // a whole number above 2147483647.
  const std::vector<std::string> complementos = {"1); DELETE FROM V_TA_TPV; --", "12A",
                                                 "99999999999"};
  for (const std::string& texto : complementos) {
    SCOPED_TRACE(texto);
    data::gDB_Dll().gCnn().Execute("DELETE FROM V_MV_CPTEACCIONES");
    // Only the first line of the log is read below, so the file has to start afresh for each text.
    // Removing a file that does not exist is no error.
    std::filesystem::remove(RutaLogErrores());
    std::string complemento = texto;
    RegistrarAccionComprobante("FC", "1", complemento, true, false, false, "op", "", false);
    adodb::Connection otra;
    otra.Open(db_.ConnectionString());
    // The typeof column tells a stored integer 0 from the text "0", which ToString alone would
    // show alike.
    auto fila = otra.Execute("SELECT IdComplemento, typeof(IdComplemento) FROM V_MV_CPTEACCIONES");
    ASSERT_FALSE(fila->Eof());
    EXPECT_EQ(fila->Fields()[0].Value().ToString(), "0");
    EXPECT_EQ(fila->Fields()[1].Value().ToString(), "integer");
    std::ifstream log(RutaLogErrores());
    std::string linea;
    std::getline(log, linea);
    EXPECT_THAT(linea, ::testing::HasSubstr("Rutina: - RegistrarAccionComprobante"));
    EXPECT_THAT(linea, ::testing::HasSubstr("\"" + texto + "\""));
  }
}

TEST_F(AuditRowsTest, ErrorRowCutsItsTextsToTheirColumns) {
  // The statement is 5025 characters long and is expected back whole, while the 300-character
  // description is cut to 250.
  const std::string sentencia = "INSERT INTO T VALUES ('" + std::string(5000, 'x') + "')";
  std::string proceso;
  GrabarErrorAuxErr(sentencia, proceso, 2627, std::string(300, 'd'));
  // An empty process name is filled in for the caller; the second call below shows that a given
  // name is left as it is.
  EXPECT_EQ(proceso, "utbovrix");
  auto fila = UnicaFila("AUX_ERR");
  EXPECT_EQ(Columna(*fila, "Proceso"), "utbovrix");
  EXPECT_EQ(fila->Fields()["Fecha"].Value().ToDate(), *basic::Date::FromParts(2026, 3, 16, 9, 5));
  EXPECT_EQ(fila->Fields()["Error"].Value().ToInt64(), 2627);
  EXPECT_EQ(Columna(*fila, "Descripcion"), std::string(250, 'd'));
  EXPECT_EQ(Columna(*fila, "sql"), sentencia);
  EXPECT_EQ(Columna(*fila, "PC"), "PUESTO1");
  EXPECT_EQ(Columna(*fila, "Usuario"), "ana");

  std::string otro = "otro";
  GrabarErrorAuxErr("x", otro, 1, "y");
  EXPECT_EQ(otro, "otro");
  // The table now holds two rows, so this one is picked by its statement text.
  auto filas = data::gDB_Dll().gCnn().Execute("SELECT Proceso FROM AUX_ERR WHERE sql = 'x'");
  ASSERT_FALSE(filas->Eof());
  EXPECT_EQ(Columna(*filas, "Proceso"), "otro");
}

TEST_F(AuditRowsTest, ErrorRowIsKeptWhenTheStatementIsLongerThanItsColumn) {
  // A database whose statement column has a size of its own.
  data::gDB_Dll().gCnn().Execute("DROP TABLE AUX_ERR");
  // The cuts must follow the widths of the table actually in use: with 5 characters for PC,
  // "PUESTO1" is stored as "PUEST".
  data::gDB_Dll().gCnn().Execute(
      "CREATE TABLE AUX_ERR (Proceso VARCHAR(100), Fecha DATETIME, Error INTEGER, "
      "Descripcion VARCHAR(250), sql VARCHAR(100), PC VARCHAR(5), Usuario VARCHAR(50))");
  const std::string sentencia = "BEGIN TRANSACTION " + std::string(400, 's');
  std::string proceso;
  GrabarErrorAuxErr(sentencia, proceso, 547, "conflicto");
  auto fila = UnicaFila("AUX_ERR");
  // The 100 characters kept are the 18 of "BEGIN TRANSACTION " and 82 of the 400 letters.
  EXPECT_EQ(Columna(*fila, "sql"), sentencia.substr(0, 100));
  EXPECT_EQ(Columna(*fila, "PC"), "PUEST");
  EXPECT_EQ(fila->Fields()["Error"].Value().ToInt64(), 547);
  EXPECT_EQ(Columna(*fila, "Descripcion"), "conflicto");
}

TEST_F(AuditRowsTest, NothingIsShownWhenTheRowsCannotBeWritten) {
  data::gDB_Dll().gCnn().Execute("DROP TABLE AUX_ERR");
  data::gDB_Dll().gCnn().Execute("DROP TABLE V_MV_CPTEACCIONES");
  std::string proceso;
  std::string complemento;
  EXPECT_NO_THROW(GrabarErrorAuxErr("x", proceso, 1, "y"));
  EXPECT_NO_THROW(
      RegistrarAccionComprobante("FC", "1", complemento, true, false, false, "op", "", false));
  // The first two calls met missing tables on an open connection; this one meets a closed
  // connection, and neither failure may reach the caller or the user.
  data::gDB_Dll().gCnn().Close();
  EXPECT_NO_THROW(GrabarErrorAuxErr("x", proceso, 1, "y"));
  EXPECT_TRUE(prompts_.Records().empty());
}

}  // namespace
}  // namespace app
