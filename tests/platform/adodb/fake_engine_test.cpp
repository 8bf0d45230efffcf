// The fake engine as the layer's callers meet it: a dropped link fails every
// call with the link failure until a reconnect succeeds, and reconnects can be
// made to fail.
#include "platform/adodb/fake_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/fakes.h"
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

  // A new session with a transaction begun and a row inserted in it; the
  // statements the server held as done before.
  size_t EmpezarTransaccion() {
    cn_.Close();
    cn_.Open();
    const size_t hechas = server_.Committed().size();
    cn_.BeginTrans();
    cn_.Execute("INSERT INTO A VALUES (1)");
    return hechas;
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

// A rollback the server refuses is asked again before the call returns, for
// up to the lock time-out; refused past it, the session is dropped, which
// makes the server undo the transaction, and the connection then fails as a
// lost link until it is opened again. Either way nothing of the transaction
// is committed, and nothing is left open by the time the call returns. The
// same for the rollback of a refused commit.
TEST_F(FakeEngineTest, ARefusedRollbackIsAskedAgainThenTheSessionIsDropped) {
  const Diagnostic rechazo{"HY000", 0, "rollback refused", "fake"};
  struct Caso {
    const char* nombre;
    bool confirmar;  // the rollback follows a refused commit
    int rechazos;
    bool dentro;  // it gets through within the wait
  };
  const Caso casos[] = {
      {"rollback refused twice", false, 2, true},
      {"rollback refused past the wait", false, 1000, false},
      {"commit refused, its rollback refused past the wait", true, 1000, false},
  };
  cn_.SetLockTimeout(1);
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    basic::testing::NappingClock reloj;
    const size_t antes = EmpezarTransaccion();
    if (caso.confirmar) server_.FailCommits(1, Diagnostic{"HYT00", 1222, "Lock request", "fake"});
    server_.FailRollbacks(caso.rechazos, rechazo);
    const long numero = Raised([&] {
      if (caso.confirmar) {
        cn_.CommitTrans();
      } else {
        cn_.RollbackTrans();
      }
    });
    EXPECT_EQ(numero != 0, caso.confirmar || !caso.dentro);
    EXPECT_FALSE(server_.TransactionOpen());
    EXPECT_FALSE(cn_.InTransaction());
    EXPECT_EQ(server_.Committed().size(), antes);
    if (caso.dentro) {
      EXPECT_LT(reloj.Ms(), 1000);
      cn_.Execute("INSERT INTO A VALUES (2)");
      EXPECT_EQ(server_.Committed().back(), "INSERT INTO A VALUES (2)");
    } else {
      EXPECT_EQ(reloj.Ms(), 1000);  // one wait of the lock time-out
      EXPECT_EQ(server_.Calls().back(), "DropSession");
      EXPECT_NE(Raised([&] { cn_.Execute("INSERT INTO A VALUES (2)"); }), 0);
      ExpectLinkFailure("after the session was dropped");
      EXPECT_EQ(server_.Committed().size(), antes);
    }
    server_.FailRollbacks(0, rechazo);
  }
}

// A failure inside a transaction after which the server cannot even be asked
// whether its transaction is still open: in doubt, the transaction is rolled
// back (the session dropped when that is refused too), never taken for
// ended; the caller's statements are then refused and its commit fails, and
// nothing of it is ever committed.
TEST_F(FakeEngineTest, ADoubtAfterAFailureIsSettledByRollingBack) {
  const Diagnostic error{"42000", 102, "Incorrect syntax", "fake"};
  cn_.SetLockTimeout(1);
  for (const int rechazos : {0, 1000}) {
    SCOPED_TRACE(rechazos);
    basic::testing::NappingClock reloj;
    const size_t antes = EmpezarTransaccion();
    server_.FailStatement("UPDATE", basic::err::kCommandError, error, 1);
    server_.FailTransactionQuestions(1);
    server_.FailRollbacks(rechazos, Diagnostic{"HY000", 0, "rollback refused", "fake"});
    EXPECT_NE(Raised([&] { cn_.Execute("UPDATE A SET X = 1"); }), 0);
    EXPECT_FALSE(server_.TransactionOpen());
    EXPECT_NE(Raised([&] { cn_.Execute("INSERT INTO A VALUES (2)"); }), 0);
    EXPECT_NE(Raised([&] { cn_.CommitTrans(); }), 0);
    EXPECT_FALSE(cn_.InTransaction());
    EXPECT_EQ(server_.Committed().size(), antes);
    EXPECT_EQ(server_.Calls().back() == "DropSession", rechazos > 0);
    server_.FailRollbacks(0, error);
  }
}

// A server that keeps refusing the rollback and will not give its session up
// while the transaction is open (as a driver that refuses to disconnect
// then): nothing can end the transaction. Its error says so, never that the
// work was undone: not committed, and held by the server with its locks.
// Every later call makes the rollback first and, refused, fails with that
// error without running; Close does too, and the connection stays open
// owing it. Once the server takes the rollback, the next call makes it and
// goes on on its own. Nothing of the transaction is ever committed. The
// same for the rollback of a refused commit.
TEST_F(FakeEngineTest, ARollbackNothingCanMakeIsToldAsHeldUntilItIsMade) {
  const Diagnostic rechazo{"HY000", 0, "rollback refused", "fake"};
  const Diagnostic espera{"HYT00", 1222, "Lock request time out", "fake"};
  cn_.SetLockTimeout(1);
  for (const bool confirmar : {false, true}) {
    SCOPED_TRACE(confirmar ? "refused commit" : "rollback");
    basic::testing::NappingClock reloj;
    server_.RefuseDisconnects(true);
    const size_t antes = EmpezarTransaccion();
    if (confirmar) server_.FailCommits(1, espera);
    server_.FailRollbacks(1000, rechazo);
    const auto retenida = [&](const char* que, const Diagnostic& causa) {
      ASSERT_EQ(cn_.Errors().Count(), 2) << que;
      EXPECT_EQ(cn_.Errors()[0L].Description(), kTextoTransaccionRetenida) << que;
      EXPECT_EQ(cn_.Errors()[1L].Description(), causa.description) << que;
      EXPECT_TRUE(cn_.RollbackOwed()) << que;
      EXPECT_TRUE(cn_.InTransaction()) << que;
      EXPECT_TRUE(server_.TransactionOpen()) << que;
      EXPECT_EQ(server_.Committed().size(), antes) << que;
    };
    EXPECT_NE(Raised([&] { confirmar ? cn_.CommitTrans() : cn_.RollbackTrans(); }), 0);
    retenida("the call that owes it", confirmar ? espera : rechazo);
    EXPECT_EQ(reloj.Ms(), 1000);  // one wait of the lock time-out
    EXPECT_EQ(server_.Calls().back(), "DropSession refused");

    const size_t enviadas = server_.Statements().size();
    EXPECT_NE(Raised([&] { cn_.Execute("INSERT INTO A VALUES (2)"); }), 0);
    retenida("a statement", rechazo);
    EXPECT_EQ(server_.Statements().size(), enviadas);
    EXPECT_NE(Raised([&] { cn_.Close(); }), 0);
    retenida("Close", rechazo);
    EXPECT_EQ(cn_.State(), adStateOpen);

    server_.FailRollbacks(0, rechazo);
    cn_.Execute("INSERT INTO A VALUES (3)");
    EXPECT_FALSE(cn_.RollbackOwed());
    EXPECT_FALSE(cn_.InTransaction());
    EXPECT_FALSE(server_.TransactionOpen());
    ASSERT_EQ(server_.Committed().size(), antes + 1);
    EXPECT_EQ(server_.Committed().back(), "INSERT INTO A VALUES (3)");
    server_.RefuseDisconnects(false);
  }
}

// A rollback owed (refused past the wait, the session kept) that the server
// then takes: the caller's commit makes it and fails. Nothing of the
// transaction is committed, nor said to be; the connection goes on outside
// transactions.
TEST_F(FakeEngineTest, ACommitOverAnOwedRollbackMakesItAndFails) {
  const Diagnostic rechazo{"HY000", 0, "rollback refused", "fake"};
  cn_.SetLockTimeout(1);
  basic::testing::NappingClock reloj;
  server_.RefuseDisconnects(true);
  const size_t antes = EmpezarTransaccion();
  server_.FailRollbacks(1000, rechazo);
  EXPECT_NE(Raised([&] { cn_.RollbackTrans(); }), 0);
  ASSERT_TRUE(cn_.RollbackOwed());
  server_.FailRollbacks(0, rechazo);

  EXPECT_NE(Raised([&] { cn_.CommitTrans(); }), 0);
  ASSERT_GE(cn_.Errors().Count(), 1);
  EXPECT_EQ(cn_.Errors()[0L].NativeError(), 3930);
  EXPECT_FALSE(cn_.InTransaction());
  EXPECT_FALSE(server_.TransactionOpen());
  EXPECT_EQ(server_.Committed().size(), antes);
  EXPECT_EQ(std::count(server_.Calls().begin(), server_.Calls().end(), "CommitTrans"), 0);
  cn_.Execute("INSERT INTO A VALUES (2)");
  EXPECT_EQ(server_.Committed().back(), "INSERT INTO A VALUES (2)");
}

// The server ends the transaction while a routine runs a level below its
// caller (a deadlock victim, a failure after which the server cannot say
// whether its transaction survived), or a routine two levels down rolls
// back. Every level keeps its depth: each finds its statements refused
// without reaching the server, an inner level's rollback only closes it, a
// commit fails, and the outermost caller ends it. Nothing is committed on
// its own meanwhile, and the server holds nothing.
TEST_F(FakeEngineTest, EveryLevelKeepsItsDepthOverATransactionThatEnded) {
  const Diagnostic bloqueo{"40001", 1205, "Transaction was deadlocked.", "fake"};
  const Diagnostic sintaxis{"42000", 102, "Incorrect syntax", "fake"};
  struct Caso {
    const char* nombre;
    int niveles;
    std::function<void()> fallo;  // at the innermost level
    bool deshace;                 // the innermost routine rolls back after the failure
  };
  const std::vector<Caso> casos = {
      {"deadlock victim", 2,
       [&] {
         server_.FailStatementEndingTransaction("UPDATE", basic::err::kUnspecified, bloqueo, 1);
         EXPECT_NE(Raised([&] { cn_.Execute("UPDATE B SET X = 1"); }), 0);
       },
       true},
      {"doubt after a failure", 2,
       [&] {
         server_.FailStatement("UPDATE", basic::err::kCommandError, sintaxis, 1);
         server_.FailTransactionQuestions(1);
         EXPECT_NE(Raised([&] { cn_.Execute("UPDATE B SET X = 1"); }), 0);
       },
       true},
      {"rollback two levels down", 3, [&] { cn_.RollbackTrans(); }, false},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    const size_t antes = EmpezarTransaccion();
    for (int nivel = 2; nivel <= caso.niveles; ++nivel) cn_.BeginTrans();
    cn_.Execute("INSERT INTO A VALUES (2)");
    caso.fallo();
    if (caso.deshace) {
      EXPECT_EQ(Raised([&] { cn_.RollbackTrans(); }), 0);
    }
    for (int nivel = caso.niveles - 1; nivel >= 1; --nivel) {
      SCOPED_TRACE(nivel);
      EXPECT_TRUE(cn_.InTransaction());
      const size_t enviadas = server_.Statements().size();
      EXPECT_NE(Raised([&] { cn_.Execute("INSERT INTO A VALUES (3)"); }), 0);
      EXPECT_EQ(server_.Statements().size(), enviadas);
      EXPECT_NE(Raised([&] { cn_.BeginTrans(); }), 0);
      EXPECT_NE(Raised([&] { cn_.CommitTrans(); }), 0);
      EXPECT_FALSE(server_.TransactionOpen());
      EXPECT_EQ(server_.Committed().size(), antes);
    }
    EXPECT_FALSE(cn_.InTransaction());
    EXPECT_NE(Raised([&] { cn_.RollbackTrans(); }), 0);
    cn_.Execute("INSERT INTO A VALUES (4)");
    ASSERT_EQ(server_.Committed().size(), antes + 1);
    EXPECT_EQ(server_.Committed().back(), "INSERT INTO A VALUES (4)");
  }
}

}  // namespace
}  // namespace adodb
