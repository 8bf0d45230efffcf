// Statements on an Oracle connection, on the fake engine: the translation
// applies only there, and a script runs as the connection's transaction
// calls and translated statements, its existence guards evaluated first.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/fake_engine.h"
#include "support/fake_db.h"
#include "support/scripted_prompts.h"

namespace data {
namespace {

using ::testing::ElementsAre;

// The object from gDB_Dll() is shared by the tests, so what one test opens on it has to be undone
// before the next one starts.
class OracleScriptTest : public ::testing::Test {
 protected:
  // This body runs before the members are destroyed, so the connection is let go while fake_ still
  // exists.
  ~OracleScriptTest() override {
    gDB_Dll().SetCnn(nullptr);
    gDB_Dll().gOpenFlag = false;
    gDB_Dll().gConnString.clear();
  }
  // EXPECT_TRUE does not stop the test, so the object is returned even if the opening failed, and
  // the checks that follow fail as well.
  DB_Dll& Abrir(const std::string& cadena) {
    DB_Dll& db = gDB_Dll();
    db.OpenServerADODB(false, adodb::adUseClient, cadena, false, false);
    EXPECT_TRUE(db.gOpenFlag);
    return db;
  }
  // A scripted server reached through an Oracle driver.
  DB_Dll& AbrirOracle() {
    // The value after Server= is the name the tests pass to fake_.Server to reach this scripted
    // server.
    return Abrir("PROVIDER=FAKE;Driver=Oracle in OraClient;Server=ORA;UId=sa;Pwd=x;");
  }

  testsupport::FakeDbScope fake_;
  testsupport::ScriptedPrompts prompts_;
};

TEST_F(OracleScriptTest, TranslatesOnlyOnOracle) {
  const std::string sql = "SELECT TOP 1 LEN(A) FROM T";
  DB_Dll& db = Abrir(testsupport::FakeConnectionString());
  EXPECT_EQ(db.ORACLE_Dicc(sql), sql);
  EXPECT_EQ(AdaptarSQLOracle(sql), sql);

  // The plain connection is dropped first, so that the second half runs on the Oracle one.
  db.SetCnn(nullptr);
  AbrirOracle();
  EXPECT_EQ(db.ORACLE_Dicc(sql), "SELECT * FROM (SELECT LENGTH(A) FROM T) WHERE ROWNUM <= 1");
  // The two calls differ on purpose: both turn TOP 1 into ROWNUM <= 1, but only ORACLE_Dicc also
  // renames LEN to LENGTH.
  EXPECT_EQ(AdaptarSQLOracle(sql), "SELECT * FROM (SELECT LEN(A) FROM T) WHERE ROWNUM <= 1");
  EXPECT_EQ(db.ORACLE_Dicc("len"), "LENGTH");
}

TEST_F(OracleScriptTest, RunsAScriptAsTransactionCallsAndStatements) {
  DB_Dll& db = AbrirOracle();
  adodb::FakeServer& server = fake_.Server("ORA");
  server.OnStatementAffecting("INSERT INTO T", 1);
  server.OnStatementAffecting("UPDATE T", 3);
  std::string script =
      "BEGIN TRANSACTION\r\nINSERT INTO T (A) VALUES (1)\r\nGO\r\nUPDATE T SET B = ISNULL(C, 0)"
      "\r\nCOMMIT TRANSACTION";
  long afectadas = 0;
  db.EjecutaConsultaSQL(script, &afectadas);
  // BEGIN, GO and COMMIT must not reach the server as text: of the five parts of the script only
  // two arrive as statements.
  EXPECT_THAT(server.Statements(),
              ElementsAre("INSERT INTO T (A) VALUES (1)", "UPDATE T SET B = NVL(C, 0)"));
  EXPECT_THAT(server.Calls(), ::testing::IsSupersetOf({"BeginTrans", "CommitTrans"}));
  EXPECT_THAT(server.Calls(), ::testing::Not(::testing::Contains("RollbackTrans")));
  // The count is the sum over the script, 1 row from the INSERT plus 3 from the UPDATE, not that
  // of the last statement.
  EXPECT_EQ(afectadas, 4);
}

// Words inside quoted text are data: a value that reads like a guard or an
// option never keeps its statement from running.
TEST_F(OracleScriptTest, AValueThatReadsLikeAGuardStillRuns) {
  DB_Dll& db = AbrirOracle();
  std::string script =
      "INSERT INTO AUX_ERR (Sentencia) VALUES ('IF NOT EXISTS (SELECT 1) SET NOCOUNT ON')";
  db.EjecutaConsultaSQL(script);
  EXPECT_THAT(fake_.Server("ORA").Statements(),
              ElementsAre("INSERT INTO AUX_ERR (Sentencia) VALUES ('IF NOT EXISTS (SELECT 1) SET "
                          "NOCOUNT ON')"));
}

TEST_F(OracleScriptTest, AGuardedStatementRunsOnlyWhenItsGuardHolds) {
  struct Caso {
    long filas;
    bool corre;
  };
  // A count of 0 makes NOT EXISTS true and the INSERT runs; a count of 1 makes it false and only
  // the guard query is sent.
  for (const Caso& caso : {Caso{0, true}, Caso{1, false}}) {
    DB_Dll& db = AbrirOracle();
    adodb::FakeServer& server = fake_.Server("ORA");
    // Both rounds use the same named server, and the whole list of statements is compared, so the
    // first round's must be cleared.
    server.Reset();
    server.OnStatement("FROM DUAL",
                       adodb::FakeResult({"N"}, {{basic::Variant(int32_t(caso.filas))}}));
    std::string script = "IF NOT EXISTS (SELECT * FROM T WHERE A = 1) INSERT INTO T (A) VALUES (1)";
    db.EjecutaConsultaSQL(script);
    std::vector<std::string> esperadas = {
        "SELECT COUNT(*) FROM DUAL WHERE EXISTS (SELECT * FROM T WHERE A = 1)"};
    if (caso.corre) esperadas.push_back("INSERT INTO T (A) VALUES (1)");
    EXPECT_EQ(server.Statements(), esperadas);
    db.SetCnn(nullptr);
  }
}

}  // namespace
}  // namespace data
