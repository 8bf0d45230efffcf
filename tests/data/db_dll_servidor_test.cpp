// DB_Dll against a SQL Server that does not answer, through the real ODBC
// engine and the FreeTDS driver: opening ends within the connection's
// time-out, silently for a secondary connection and with the connection
// question otherwise, never with a hang, and the flag stays False.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/engine.h"
#include "support/scripted_prompts.h"

namespace data {

void ReiniciaDbDll(DB_Dll& db);

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;

bool HayFreeTds() {
  for (const char* carpeta : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc",
                              "/usr/lib/odbc", "/usr/local/lib"}) {
    if (std::filesystem::exists(std::filesystem::path(carpeta) / "libtdsodbc.so")) return true;
  }
  return false;
}

TEST(DbDllServidorCaido, AServerThatDoesNotAnswerEndsWithoutAHang) {
  if (!HayFreeTds()) GTEST_SKIP() << "the FreeTDS driver is not installed";
  adodb::RegisterEngine("odbc", adodb::CreateOdbcEngine);
  testsupport::ScriptedPrompts prompts;
  DB_Dll& db = gDB_Dll();
  ReiniciaDbDll(db);
  // Nothing listens on this port of this machine.
  db.gServidor = "127.0.0.1,1";
  db.gDBName = "CARNES";
  db.gUsuario = "sa";
  db.gUserPassWord = "x";

  db.OpenServerADODB(false, adodb::adUseClient, "", true, false);
  EXPECT_FALSE(db.gOpenFlag);
  EXPECT_TRUE(prompts.Records().empty());
  if (db.gCnn().Errors().Count() > 0 && db.gCnn().Errors()[0].SQLState() == "IM002") {
    ReiniciaDbDll(db);
    GTEST_SKIP() << "the FreeTDS driver is not registered with unixODBC";
  }

  // Asked: the link failure in the connection question; Yes leads to the
  // access form, and cancelling it leaves everything as it was.
  prompts
      .ExpectMsgBox(AllOf(StartsWith(" Estado de Sql: 08"), HasSubstr("\rCodigo Nativo: 11\r"),
                          HasSubstr("por ejemplo : 127.0.0.1,1\\VEXO\r\n"),
                          HasSubstr("para el usuario sa existe")),
                    ui::kAnswerYes, ui::kYesNo + ui::kCritical,
                    " Error de Conexion a Base de Datos")
      .ExpectAccessForm(ui::AccessFormResult{});
  db.OpenServerADODB(false, adodb::adUseClient, "", true, true);
  EXPECT_FALSE(db.gOpenFlag);
  EXPECT_EQ(db.gServidor, "127.0.0.1,1");
  EXPECT_EQ(db.gUserPassWord, "x");
  prompts.VerifyAndClear();
  ReiniciaDbDll(db);
}

}  // namespace
}  // namespace data
