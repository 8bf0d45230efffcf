// DB_Dll's literal, name and synonym members: the object's own state
// (administrator flag, confidentiality setting, program name) reaches the
// text functions.
#include <gtest/gtest.h>

#include <string>

#include "data/context.h"
#include "data/db_dll.h"
#include "platform/basic/regional.h"
#include "support/fake_db.h"

namespace data {
namespace {

TEST(DbDllText, LiteralsTypesAndNames) {
  basic::ScopedRegional plant(basic::RegionalProfile::Plant());
  // The accessor returns a reference to a shared object, so state changed through it outlives the
  // test that changed it.
  DB_Dll& db = gDB_Dll();
  EXPECT_EQ(db.SQLValue("O'Brien", "'"), "'O''Brien'");
  EXPECT_EQ(db.SQLValue2("1234,5", "@"), "1234.5");
  EXPECT_EQ(db.SQLValue(basic::Null, "@"), "0");
  // ADO data type codes: 135 is a date and takes a quote, 3 is an integer and takes none.
  EXPECT_EQ(db.ADOComilla(basic::Variant(int32_t{135})), "'");
  EXPECT_EQ(db.ADOComilla(basic::Variant(int32_t{3})), "");
  EXPECT_TRUE(db.adodate(basic::Variant(int16_t{7})));
  EXPECT_TRUE(db.ADOText(basic::Variant(int32_t{202})));
  EXPECT_TRUE(db.ADONumeric(basic::Variant(int32_t{131})));
  EXPECT_TRUE(db.ADOCurrency(basic::Variant(int32_t{6})));
  EXPECT_TRUE(db.ADOBoolean(basic::Variant(int32_t{11})));
  EXPECT_FALSE(db.ADOBoolean(basic::Null));

  // stSTF shortens the string it is given: "base.dbo.tabla" loses its first part in place. The
  // StripOwner call that follows thus starts from "dbo.tabla".
  std::string nombre = "base.dbo.tabla";
  EXPECT_EQ(db.stSTF(nombre, 1), "dbo.tabla");
  EXPECT_EQ(nombre, "dbo.tabla");
  EXPECT_EQ(db.StripOwner(nombre), "tabla");
  EXPECT_EQ(db.AddBrackets("Nombre Campo"), "[Nombre Campo]");
  EXPECT_EQ(db.StripBrackets("[Nombre Campo]"), "Nombre Campo");
  EXPECT_EQ(db.StripConnect("tabla ->conexion"), "tabla");
  EXPECT_EQ(db.StripFileName("C:\\datos\\base.mdb"), "C:\\datos");
}

TEST(DbDllText, SynonymsFollowTheUserAndTheCompanySetting) {
  testsupport::FakeDbScope seams;  // the program is "utbovrix"
  DB_Dll& db = gDB_Dll();
  // Both flags outlive the test, so their values are kept here and put back at the end. The checks
  // between are EXPECTs, which let the test go on to the restore after a failure.
  const bool admin = db.gEsAdmin;
  const bool confidencialidad = gConfidencialidad;
  const std::string sql = "SELECT * FROM MV_ASIENTOS, @Admin_V_TA_CAJAS,\nMA_CUENTAS";

  // An administrator reads the plain names: @Admin_ is only removed, and no name gains SS_.
  db.gEsAdmin = true;
  EXPECT_EQ(db.SS_TSinonimos(sql), "SELECT * FROM MV_ASIENTOS, V_TA_CAJAS,\nMA_CUENTAS");
  db.gEsAdmin = false;
  gConfidencialidad = false;
  EXPECT_EQ(db.SS_TSinonimos(sql), "SELECT * FROM MV_ASIENTOS, V_TA_CAJAS,\nMA_CUENTAS");
  // With the setting on and no administrator, MV_ASIENTOS becomes SS_MV_ASIENTOS. The name marked
  // @Admin_ still loses only its mark, and MA_CUENTAS stays as it is.
  gConfidencialidad = true;
  EXPECT_EQ(db.SS_TSinonimos(sql), "SELECT * FROM SS_MV_ASIENTOS, V_TA_CAJAS,\nMA_CUENTAS");
  // A tab ends a name just as a space or comma does, and it is kept in the result.
  EXPECT_EQ(db.SS_TSinonimos("SELECT * FROM V_TA_DEPOSITO\tD"),
            "SELECT * FROM SS_V_TA_DEPOSITO\tD");

  // Both flags stay as they were. Changing the program's name alone is enough to stop the
  // replacement.
  seams.host.executable = "FichaStock.exe";
  EXPECT_EQ(db.SS_TSinonimos("SELECT * FROM V_TA_DEPOSITO\tD"), "SELECT * FROM V_TA_DEPOSITO\tD");

  db.gEsAdmin = admin;
  gConfidencialidad = confidencialidad;
}

}  // namespace
}  // namespace data
