// The administrator marker as statements are run: removed from table names,
// kept inside quoted text, on both ways a statement takes to the server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/db_dll.h"
#include "platform/adodb/recordset.h"
#include "support/fake_db.h"
#include "support/scripted_prompts.h"

namespace data {

void ReiniciaDbDll(DB_Dll& db);

namespace {

// The object from gDB_Dll() is shared, so it is reset both before and after each test; the
// administrator flag set by one test should not decide the next.
class MarcaAdminTest : public ::testing::Test {
 protected:
  MarcaAdminTest() { ReiniciaDbDll(gDB_Dll()); }
  ~MarcaAdminTest() override { ReiniciaDbDll(gDB_Dll()); }

  // The flag is set after opening, so the statement meets this value whatever the opening does to
  // it.
  DB_Dll& Abre(bool admin) {
    DB_Dll& db = gDB_Dll();
    db.OpenServerADODB(false, adodb::adUseClient, testsupport::FakeConnectionString(), false,
                       false);
    EXPECT_TRUE(db.gOpenFlag);
    db.gEsAdmin = admin;
    return db;
  }

  testsupport::FakeDbScope fake_;
  testsupport::ScriptedPrompts prompts_;
};

struct MarcaCaso {
  const char* nombre;
  bool admin;
  std::string sentencia, enviada;
};

TEST_F(MarcaAdminTest, EjecutaConsultaSQLKeepsTheMarkerInsideQuotedText) {
  // Without administrator rights the marked MA_CUENTAS still goes out under its real name, with no
  // SS_ prefix.
  const std::vector<MarcaCaso> casos = {
      {"marker in a name and in a value", false,
       "UPDATE @Admin_MA_CUENTAS SET NOTA = 'ver @Admin_MA_CUENTAS' WHERE A = 1",
       "UPDATE MA_CUENTAS SET NOTA = 'ver @Admin_MA_CUENTAS' WHERE A = 1"},
      {"any case, administrator", true, "INSERT INTO @admin_T (A) VALUES ('@ADMIN_')",
       "INSERT INTO T (A) VALUES ('@ADMIN_')"},
      {"value only", false, "INSERT INTO T (A) VALUES ('x@Admin_y')",
       "INSERT INTO T (A) VALUES ('x@Admin_y')"},
  };
  for (const MarcaCaso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    DB_Dll& db = Abre(caso.admin);
    // A copy is needed because the call rewrites its argument: afterwards it holds the text that
    // was sent.
    std::string sentencia = caso.sentencia;
    db.EjecutaConsultaSQL(sentencia);
    EXPECT_EQ(sentencia, caso.enviada);
    // Calling back() on an empty list is undefined, so the test must stop here if nothing was
    // sent.
    ASSERT_FALSE(fake_.Server().Statements().empty());
    EXPECT_EQ(fake_.Server().Statements().back(), caso.enviada);
  }
}

TEST_F(MarcaAdminTest, AbrirRecordsetKeepsTheMarkerInsideQuotedText) {
  for (bool admin : {true, false}) {
    SCOPED_TRACE(admin ? "administrator" : "other user");
    DB_Dll& db = Abre(admin);
    fake_.Server().OnStatement("SELECT", adodb::FakeResult({"A"}, {{basic::Variant(1)}}));
    adodb::Recordset rs;
    std::string consulta = "SELECT * FROM @Admin_MA_CUENTAS WHERE NOTA = '@Admin_'";
    db.AbrirRecordset(consulta, rs);
    // The same text is expected for both kinds of user, since the marker asks for the real table.
    // Looking only at the last statement leaves out those of the earlier round.
    EXPECT_EQ(fake_.Server().Statements().back(),
              "SELECT * FROM MA_CUENTAS WHERE NOTA = '@Admin_'");
  }
}

}  // namespace
}  // namespace data
