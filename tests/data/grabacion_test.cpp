// A save in progress on a data object: every read or statement that failed
// inside it is kept for the save to ask, whether it was shown or passed over
// in silence, and an answer other than Retry in the data object's own box
// ends the save at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "support/fake_db.h"
#include "support/scripted_prompts.h"

namespace data {

void ReiniciaDbDll(DB_Dll& db);

namespace {

using ::testing::HasSubstr;

const adodb::Diagnostic kBloqueo{"HYT00", kNativeLockTimeout,
                                 "La base de datos está usada por otro programa o puesto de "
                                 "trabajo",
                                 "fake"};

class GrabacionTest : public ::testing::Test {
 protected:
  GrabacionTest() {
    ReiniciaDbDll(db_);
    db_.OpenServerADODB(false, adodb::adUseClient, testsupport::FakeConnectionString(), false,
                        false);
    EXPECT_TRUE(db_.gOpenFlag);
  }
  ~GrabacionTest() override { ReiniciaDbDll(db_); }

  // The next `veces` reads of CFG meet another program's lock; the others
  // read a row.
  void LecturaBloqueada(int veces) {
    server_.Reset();
    server_.FailStatement("FROM CFG", basic::err::kTimeout, kBloqueo, veces);
    server_.OnStatement("SELECT", adodb::FakeResult({"A"}, {{basic::Variant("x")}}));
  }

  testsupport::FakeDbScope fake_;
  testsupport::ScriptedPrompts prompts_;
  adodb::FakeServer& server_ = fake_.Server();
  DB_Dll& db_ = gDB_Dll();
};

// "Interrumpir", and any other answer but Retry, ends the save from the box
// it was given in: the call raises, and nothing after the read runs. Outside
// a save the same answer leaves the read closed, as it always did.
TEST_F(GrabacionTest, AnAnswerButRetryInTheDataBoxEndsTheSaveAtOnce) {
  for (const int respuesta : {ui::kAnswerAbort, ui::kAnswerIgnore}) {
    SCOPED_TRACE(respuesta);
    LecturaBloqueada(1);
    prompts_.ExpectMsgBox(HasSubstr("usada por otro programa"), respuesta, 18);
    adodb::Recordset rs;
    bool siguio = false;
    {
      GrabacionEnCurso grabacion(db_);
      try {
        db_.AbrirRecordset("SELECT VALOR FROM CFG", rs);
        siguio = true;
        ADD_FAILURE() << "the save went on";
      } catch (const GrabacionInterrumpida& parada) {
        EXPECT_EQ(parada.error.Number(), basic::err::kTimeout);
      }
    }
    EXPECT_FALSE(siguio);
    prompts_.VerifyAndClear();

    LecturaBloqueada(1);
    prompts_.ExpectMsgBox(HasSubstr("usada por otro programa"), respuesta, 18);
    EXPECT_NO_THROW(db_.AbrirRecordset("SELECT VALOR FROM CFG", rs));
    EXPECT_EQ(rs.State(), adodb::adStateClosed);
    prompts_.VerifyAndClear();
  }
}

// Retry reads again; once the read goes through, the save goes on with
// nothing failed.
TEST_F(GrabacionTest, RetryReadsAgainAndTheSaveGoesOnClean) {
  LecturaBloqueada(1);
  prompts_.ExpectMsgBox(HasSubstr("usada por otro programa"), ui::kAnswerRetry, 18);
  GrabacionEnCurso grabacion(db_);
  adodb::Recordset rs;
  db_.AbrirRecordset("SELECT VALOR FROM CFG", rs);
  ASSERT_EQ(rs.State(), adodb::adStateOpen);
  EXPECT_EQ(rs.Fields()[0].Value().ToString(), "x");
  EXPECT_FALSE(grabacion.Fallo().has_value());
}

// A failure passed over in silence (a statement, a row written through a
// recordset) is kept for the save, which asks after a step; Olvidar starts a
// step that runs again clean. When the inner of two saves ends, the outer one
// watches again.
TEST_F(GrabacionTest, AFailurePassedOverInSilenceIsKeptForTheSave) {
  LecturaBloqueada(0);
  server_.FailStatement("UPDATE", basic::err::kTimeout, kBloqueo, 1);
  GrabacionEnCurso grabacion(db_);
  db_.EjecutaConsultaSQL("DELETE FROM CFG WHERE 1 = 0");
  EXPECT_FALSE(grabacion.Fallo().has_value());
  db_.EjecutaConsultaSQL("UPDATE CFG SET VALOR = 1");
  ASSERT_TRUE(grabacion.Fallo().has_value());
  EXPECT_EQ(grabacion.Fallo()->Number(), basic::err::kTimeout);
  EXPECT_TRUE(EsEsperaAgotada(*grabacion.Fallo()));
  grabacion.Olvidar();
  EXPECT_FALSE(grabacion.Fallo().has_value());
  {
    GrabacionEnCurso interior(db_);
    server_.FailStatement("FROM CFG", basic::err::kTimeout, kBloqueo, 1);
    prompts_.ExpectMsgBox(HasSubstr("usada por otro programa"), ui::kAnswerAbort, 18);
    adodb::Recordset rs;
    EXPECT_THROW(db_.AbrirRecordset("LEER VALOR FROM CFG", rs), GrabacionInterrumpida);
    EXPECT_TRUE(interior.Fallo().has_value());
  }
  EXPECT_TRUE(grabacion.Fallo().has_value());
  prompts_.VerifyAndClear();
}

}  // namespace
}  // namespace data
