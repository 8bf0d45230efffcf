// The fake engine as the layer's callers meet it: a dropped link fails every
// call with the link failure until a reconnect succeeds, and reconnects can be
// made to fail.
#include "platform/adodb/fake_engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/runtime_error.h"

namespace adodb {
namespace {

constexpr char kPlanta[] = "PROVIDER=FAKE;Server=PLANTA;Database =Faena;UId=sa;Pwd=;";

class FakeEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFakeEngine();
    ResetFakeServers();
    server_.OnStatement("TA_USUARIOS", FakeResult({"USUARIO"}, {{basic::Variant("ADMIN")}}));
    cn_.Open(kPlanta);
  }
  void TearDown() override { ResetFakeServers(); }

  // The number raised by `call`, 0 when it did not raise.
  static long Raised(const std::function<void()>& call) {
    try {
      call();
    } catch (const basic::RuntimeError& e) {
      return e.Number();
    }
    return 0;
  }

  void ExpectLinkFailure(const char* what) {
    ASSERT_EQ(cn_.Errors().Count(), 1) << what;
    EXPECT_EQ(cn_.Errors()[0L].SQLState(), "08S01") << what;
    EXPECT_EQ(cn_.Errors()[0L].NativeError(), 11) << what;
    EXPECT_EQ(cn_.Errors()[0L].Number(), basic::err::kUnspecified) << what;
  }

  FakeServer& server_ = GetFakeServer("planta");
  Connection cn_;
};

TEST_F(FakeEngineTest, ALostLinkFailsEveryCallUntilAReconnect) {
  EXPECT_EQ(cn_.Execute("SELECT USUARIO FROM TA_USUARIOS")->Fields()[0].Value(),
            basic::Variant("ADMIN"));
  server_.LoseLink();

  EXPECT_EQ(Raised([&] { cn_.Execute("SELECT USUARIO FROM TA_USUARIOS"); }),
            basic::err::kUnspecified);
  ExpectLinkFailure("statement");
  cn_.Errors().Clear();
  EXPECT_EQ(Raised([&] { cn_.BeginTrans(); }), basic::err::kUnspecified);
  ExpectLinkFailure("transaction");
  // The connection still counts as open: only a new open restores the link.
  EXPECT_EQ(cn_.State(), adStateOpen);
  EXPECT_TRUE(server_.LinkLost());

  cn_.Close();
  cn_.Open();
  EXPECT_FALSE(server_.LinkLost());
  EXPECT_EQ(cn_.Execute("SELECT USUARIO FROM TA_USUARIOS")->Fields()[0].Value(),
            basic::Variant("ADMIN"));
  EXPECT_EQ(server_.Opens(), 2);
  EXPECT_EQ(server_.Calls(), (std::vector<std::string>{"Open", "BeginTrans", "Close", "Open"}));
  EXPECT_EQ(server_.Statements().size(), 3u);  // each attempt is recorded
}

TEST_F(FakeEngineTest, AFailedReconnectLeavesTheConnectionClosedAndTheLinkLost) {
  server_.LoseLink();
  server_.FailOpens(1);
  cn_.Close();

  EXPECT_EQ(Raised([&] { cn_.Open(); }), basic::err::kUnspecified);
  EXPECT_EQ(cn_.State(), adStateClosed);
  ASSERT_EQ(cn_.Errors().Count(), 1);
  EXPECT_EQ(cn_.Errors()[0L].SQLState(), "08001");
  EXPECT_TRUE(server_.LinkLost());
  EXPECT_EQ(Raised([&] { cn_.Execute("SELECT 1"); }), basic::err::kNoConnection);

  // The next attempt reaches the server again.
  cn_.Open();
  EXPECT_EQ(cn_.State(), adStateOpen);
  EXPECT_FALSE(server_.LinkLost());
  EXPECT_EQ(server_.OpenAttempts(), 3);
  EXPECT_EQ(server_.Opens(), 2);
}

TEST_F(FakeEngineTest, OpensCanFailUntilToldOtherwiseWithTheirOwnDiagnostic) {
  cn_.Close();
  server_.FailOpens(-1, basic::err::kLoginFailed,
                    Diagnostic{"28000", 18456, "Login failed for user 'sa'.", "fake"});
  for (int attempt = 0; attempt < 3; ++attempt) {
    EXPECT_EQ(Raised([&] { cn_.Open(); }), basic::err::kLoginFailed) << attempt;
    ASSERT_EQ(cn_.Errors().Count(), 1);
    EXPECT_EQ(cn_.Errors()[0L].NativeError(), 18456);
  }
  server_.FailOpens(0);
  cn_.Open();
  EXPECT_EQ(cn_.State(), adStateOpen);
}

// The server's side of a transaction, as SQL Server keeps it, through the
// layer: a refused commit leaves nothing open on the server; a statement the
// server answers by rolling its transaction back (a deadlock victim) and a
// lost link make the transaction fail as a whole: nothing after them runs in
// it, the commit fails, and nothing of it is held by the server.
TEST_F(FakeEngineTest, TheServersTransactionEndsAsTheLayerSays) {
  const Diagnostic bloqueo{"40001", 1205, "Transaction was deadlocked.", "fake"};
  struct Caso {
    const char* nombre;
    std::function<void()> fallo;  // what happens after the first insert
    bool terminada;               // the server has ended the transaction
  };
  const std::vector<Caso> casos = {
      {"refused commit",
       [&] {
         server_.FailCommits(1, Diagnostic{"HYT00", 1222, "Lock request time out", "fake"});
       },
       false},
      {"deadlock victim",
       [&] {
         server_.FailStatementEndingTransaction("UPDATE", basic::err::kUnspecified, bloqueo, 1);
         EXPECT_NE(Raised([&] { cn_.Execute("UPDATE B SET X = 1"); }), 0);
       },
       true},
      {"lost link",
       [&] {
         server_.LoseLink();
         EXPECT_NE(Raised([&] { cn_.Execute("UPDATE B SET X = 1"); }), 0);
       },
       true},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    if (server_.LinkLost()) {
      cn_.Close();
      cn_.Open();
    }
    const size_t antes = server_.Committed().size();
    cn_.BeginTrans();
    cn_.Execute("INSERT INTO A VALUES (1)");
    caso.fallo();
    // Refused once the server ended the transaction, never run alone.
    EXPECT_EQ(Raised([&] { cn_.Execute("INSERT INTO A VALUES (2)"); }) != 0, caso.terminada);
    EXPECT_NE(Raised([&] { cn_.CommitTrans(); }), 0);
    EXPECT_FALSE(server_.TransactionOpen());
    EXPECT_FALSE(cn_.InTransaction());
    EXPECT_EQ(server_.Committed().size(), antes);
  }
}

// A rollback the server refuses is owed: it is sent again before the next
// statement, which then runs outside any transaction.
TEST_F(FakeEngineTest, ARefusedRollbackIsSentAgainBeforeTheNextStatement) {
  cn_.BeginTrans();
  cn_.Execute("INSERT INTO A VALUES (1)");
  server_.FailRollbacks(1, Diagnostic{"HY000", 0, "rollback refused", "fake"});
  EXPECT_NE(Raised([&] { cn_.RollbackTrans(); }), 0);
  EXPECT_TRUE(server_.TransactionOpen());
  EXPECT_TRUE(cn_.InTransaction());
  cn_.Execute("INSERT INTO A VALUES (2)");
  EXPECT_FALSE(server_.TransactionOpen());
  EXPECT_EQ(server_.Committed(), std::vector<std::string>{"INSERT INTO A VALUES (2)"});
  EXPECT_EQ(server_.Calls(),
            (std::vector<std::string>{"Open", "BeginTrans", "RollbackTrans", "RollbackTrans"}));
}

}  // namespace
}  // namespace adodb
