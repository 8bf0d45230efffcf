// The settings table: reading and writing keys on the main and the
// statistics connections.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/settings.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/fake_engine.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/fakes.h"
#include "platform/basic/seams.h"
#include "support/fake_db.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace app {
namespace {

using ::testing::HasSubstr;
using testsupport::ScriptedPrompts;

// Passed to db_ as its options, so that the test database also offers the connection string the
// constructor asks for when it opens the statistics side.
testsupport::TestDbOptions ConEstadisticas() {
  testsupport::TestDbOptions o;
  o.statistics = true;
  return o;
}

// The titles of the boxes shown so far.
std::vector<std::string> Titles(const ScriptedPrompts& prompts) {
  std::vector<std::string> titles;
  for (const auto& r : prompts.Records()) titles.push_back(r.title);
  return titles;
}

// Points the two global connection objects at one TestDb and puts a fixed clock and a fake host
// into their global seams. None of that state belongs to the fixture, so what the constructor sets
// the destructor has to undo.
class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() : clock_(*basic::Date::FromParts(2026, 3, 16, 9, 5, 7)) {
    host_.env["TEMP"] = "x";
    host_.env["TMP"] = scratch_.path().string();
    basic::SetClock(&clock_);
    basic::SetHost(&host_);
    data::DB_Dll& db = data::gDB_Dll();
    db.OpenServerADODB(false, adodb::adUseClient, db_.ConnectionString(), false, false);
    data::DB_Dll& est = data::gDB_Estadisticas();
    est.OpenServerADODB(false, adodb::adUseClient, db_.StatisticsConnectionString(), false, false);
    // Lower case on purpose of comparison: StatementsAreSentAsTheSuiteWritesThem expects
    // TA_CONFIGURACION in capitals in the text sent.
    gTablaConfiguracion = "ta_configuracion";
  }
  // This body runs before the members are destroyed, so the connections are let go and the seams
  // cleared while the database, clock and host they point at still exist.
  ~SettingsTest() override {
    for (data::DB_Dll* db : {&data::gDB_Dll(), &data::gDB_Estadisticas()}) {
      db->SetCnn(nullptr);
      db->gOpenFlag = false;
    }
    gTablaConfiguracion.clear();
    basic::SetClock(nullptr);
    basic::SetHost(nullptr);
  }

  static void Run(data::DB_Dll& db, const std::string& sql) { db.gCnn().Execute(sql); }
  // "VALOR|valoraux|GRUPO" of the rows of a key, "" when it has none.
  static std::string Row(data::DB_Dll& db, const std::string& clave) {
    // COLLATE BINARY makes SQLite compare the key with regard to case. A key stored as "nueva"
    // would give no row for "NUEVA", which is how the tests prove that keys are stored in
    // capitals.
    auto rs = db.gCnn().Execute(
        "SELECT CLAVE, VALOR, valoraux, GRUPO FROM TA_CONFIGURACION WHERE CLAVE = '" + clave +
        "' COLLATE BINARY");
    std::string r;
    for (; !rs->Eof(); rs->MoveNext()) {
      // Several rows are joined with ";", so a key that was inserted twice instead of updated
      // shows up as a longer text and fails the comparison.
      if (!r.empty()) r += ";";
      auto text = [&](const char* f) {
        const basic::Variant& v = rs->Fields()[f].Value();
        // NULL gets its own spelling to keep it apart from an empty text: a new key written
        // without an auxiliary value reads "v|<null>|DATOS".
        return v.IsNull() ? std::string("<null>") : v.ToString();
      };
      r += text("VALOR") + "|" + text("valoraux") + "|" + text("GRUPO");
    }
    return r;
  }

  basic::testing::ScratchFolder scratch_;
  basic::testing::FakeHost host_;
  testsupport::PinnedClock clock_;
  // Tests announce the boxes they expect together with the reply; an empty Records() at the end
  // shows that none came up.
  ScriptedPrompts prompts_;
  // Declared last, so it is the first member destroyed, by which time the destructor's body has
  // already detached both connections.
  testsupport::TestDb db_{ConEstadisticas()};
};

// Only the key is trimmed: the auxiliary value " aux " comes back with its blanks. A stored NULL
// reads as "" and a missing key as one blank, so a caller can tell the two apart.
TEST_F(SettingsTest, CfgReadsValueAndAuxiliaryValue) {
  Run(data::gDB_Dll(),
      "INSERT INTO TA_CONFIGURACION (CLAVE,GRUPO,VALOR,valoraux) VALUES "
      "('NOMBRE','DATOS','Frigorifico',' aux '),('NULO','DATOS',NULL,NULL),"
      "('THEME','DATOS','  ',''),('USAX','DATOS','SI','')");
  struct Case {
    std::string clave;
    std::string valor;
    std::string aux;
  };
  const Case cases[] = {
      {"NOMBRE", "Frigorifico", " aux "},
      {"  nombre  ", "Frigorifico", " aux "},  // trimmed, any case
      {"NO_EXISTE", " ", ""},                  // a missing key reads as one blank
      {"NULO", "", ""},
      {"THEME", "1", ""},  // blank theme
      {"USAX", "SI", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clave);
    // No case expects this text, so a missing key must also overwrite the caller's auxiliary
    // value.
    std::string aux = "previo";
    EXPECT_EQ(Cfg(c.clave, aux), c.valor);
    EXPECT_EQ(aux, c.aux);
  }
  // With its row gone, THEME would read as one blank like other missing keys. It still answers
  // "1", so that default covers both a blank value and no row.
  Run(data::gDB_Dll(), "DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'THEME'");
  EXPECT_EQ(Cfg("THEME"), "1");
  EXPECT_EQ(Cfg("NOMBRE"), "Frigorifico");
  EXPECT_TRUE(prompts_.Records().empty());
}

TEST_F(SettingsTest, CfgFiltersByGroupUnlessDatos) {
  Run(data::gDB_Dll(),
      "INSERT INTO TA_CONFIGURACION (CLAVE,GRUPO,VALOR) VALUES ('CLAVEG','OTRO','de otro')");
  std::string aux;
  // The default group is recognised in lower case too; it drops the group filter, and so the row
  // of OTRO is found.
  EXPECT_EQ(Cfg("CLAVEG", aux, "datos"), "de otro");  // by key alone
  EXPECT_EQ(Cfg("CLAVEG", aux, "OTRO"), "de otro");
  // A key that exists only in another group is answered like a missing one, with one blank.
  EXPECT_EQ(Cfg("CLAVEG", aux, "TERCERO"), " ");
}

TEST_F(SettingsTest, CfgOnAClosedMainConnectionAnswersEmptyWithoutAsking) {
  // Only the flag is lowered and the connection itself stays open, so the flag alone must stop the
  // read. The answer is "", not the blank of a missing key.
  data::gDB_Dll().gOpenFlag = false;
  std::string aux = "del llamador";
  EXPECT_EQ(Cfg("NOMBRE", aux), "");
  EXPECT_EQ(aux, "del llamador");
  EXPECT_TRUE(prompts_.Records().empty());
}

TEST_F(SettingsTest, CfgReportsAFailureAndNeverRepeatsIt) {
  gTablaConfiguracion = "NO_HAY_TABLA";
  // The open fails in the data layer (its own box), then the read of the
  // closed recordset is reported under "Cfg". Retry leaves with "".
  prompts_.ExpectMsgBox(HasSubstr("Ha ocurrido el Siguiente Error"), 5, 18);
  // Reply 4 is Retry, yet no further box is scripted: Cfg must give up after the first report,
  // whereas CfgKD reads again.
  prompts_.ExpectMsgBox(HasSubstr("Ha ocurrido el Siguiente Error"), 4, 18);
  std::string aux = "previo";
  EXPECT_EQ(Cfg("NOMBRE", aux), "");
  EXPECT_EQ(aux, "previo");
  EXPECT_THAT(Titles(prompts_), ::testing::ElementsAre(HasSubstr(" - AbrirRecordset Aviso"),
                                                       HasSubstr(" - Cfg Aviso")));
}

TEST_F(SettingsTest, StatementsAreSentAsTheSuiteWritesThem) {
  testsupport::FakeDbScope fake;
  // FakeDbScope carries a host of its own, so the fixture's host is installed again after it.
  basic::SetHost(&host_);
  // The main connection still holds the fixture's database and is let go before it is opened on
  // the fake server, which records the statements.
  data::gDB_Dll().SetCnn(nullptr);
  data::gDB_Dll().OpenServerADODB(false, adodb::adUseClient, testsupport::FakeConnectionString(),
                                  false, false);
  // The result has columns but no rows. What Cfg answers does not matter here, only the text it
  // sends.
  fake.Server().OnStatement("", adodb::FakeResult({"VALOR", "valoraux"}));
  std::string aux;
  Cfg("[fecha desde]", aux);
  Cfg(" CLAVE ", aux, "Grupo1");
  const auto& sent = fake.Server().Statements();
  // One statement per call. This has to stop the test on failure, because the lines below index
  // both entries.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_THAT(sent[0], HasSubstr("SELECT VALOR, VALORAUX FROM TA_CONFIGURACION"));
  // The brackets are part of the key and stay inside the literal; only the letters change, to
  // capitals.
  EXPECT_THAT(sent[0], HasSubstr("WHERE CLAVE = '[FECHA DESDE]'"));
  // The key is trimmed, while the group goes out in the case it was given.
  EXPECT_THAT(sent[1], HasSubstr("WHERE CLAVE = 'CLAVE' AND GRUPO ='Grupo1'"));
}

// The calls build on each other: the row made by the first is updated by the second and deleted by
// the fourth. The last argument asks for deletion, the one before it for trimming.
TEST_F(SettingsTest, GrabaDfgWritesUpdatesAndDeletes) {
  data::DB_Dll& db = data::gDB_Dll();
  // A new key is stored trimmed and in upper case, the values trimmed.
  GrabaDfg("nueva", basic::Variant("  valor  "), "  aux  ", true, "DATOS", true, false);
  EXPECT_EQ(Row(db, "NUEVA"), "valor|aux|DATOS");
  auto flag =
      db.gCnn().Execute("SELECT PoliticaNegocio FROM TA_CONFIGURACION WHERE CLAVE = 'NUEVA'");
  EXPECT_TRUE(flag->Fields()[0].Value().ToBool());
  // Without trimming, and an empty auxiliary value keeps the stored one.
  GrabaDfg("NUEVA", basic::Variant(" otro "), "", false, "DATOS", false, false);
  EXPECT_EQ(Row(db, "NUEVA"), " otro |aux|DATOS");
  // A number is written as its text.
  GrabaDfg("NUMERO", basic::Variant(int16_t{12}));
  EXPECT_EQ(Cfg("NUMERO"), "12");
  // Deleting removes the row; deleting a missing key adds nothing.
  GrabaDfg("NUEVA", basic::Variant(""), "", false, "DATOS", false, true);
  EXPECT_EQ(Row(db, "NUEVA"), "");
  GrabaDfg("NUNCA", basic::Variant("x"), "y", false, "DATOS", false, true);
  EXPECT_EQ(Row(db, "NUNCA"), "");
  EXPECT_TRUE(prompts_.Records().empty());
}

// Before start-up has named the settings table, GrabaDfg writes to the same
// default table Cfg reads from, in every mode.
TEST_F(SettingsTest, GrabaDfgBeforeTheTableIsNamedUsesTheDefaultTable) {
  data::DB_Dll& db = data::gDB_Dll();
  Run(db, "INSERT INTO TA_CONFIGURACION (CLAVE,GRUPO,VALOR) VALUES ('BORRABLE','DATOS','b')");
  struct Case {
    const char* what;
    std::function<void()> write;
    const char* clave;
    const char* row;
  };
  // The order counts: "existing key" updates the row that "new key" has just inserted. Leaving out
  // the auxiliary value keeps the column NULL in both.
  const std::vector<Case> cases = {
      {"new key", [] { GrabaDfg("SIN_TABLA", basic::Variant("v")); }, "SIN_TABLA",
       "v|<null>|DATOS"},
      {"existing key", [] { GrabaDfg("SIN_TABLA", basic::Variant("w")); }, "SIN_TABLA",
       "w|<null>|DATOS"},
      {"delete", [] { GrabaDfg("BORRABLE", basic::Variant(""), "", false, "DATOS", false, true); },
       "BORRABLE", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Blanked again before each case, so that a call which filled in the name could not help the
    // next one.
    gTablaConfiguracion = "  ";
    c.write();
    // Row reads TA_CONFIGURACION by its literal name, which proves where the write went.
    EXPECT_EQ(Row(db, c.clave), c.row);
  }
  EXPECT_TRUE(prompts_.Records().empty());
}

TEST_F(SettingsTest, GrabaDfgInAnotherGroupFindsTheRowOfThatGroup) {
  Run(data::gDB_Dll(),
      "INSERT INTO TA_CONFIGURACION (CLAVE,GRUPO,VALOR) VALUES ('K','DATOS','d'),('K','G2','g')");
  // An update by key alone would also change the DATOS row; the last read below still finds "d".
  GrabaDfg("K", basic::Variant("nuevo g"), "", false, "G2", false, false);
  std::string aux;
  EXPECT_EQ(Cfg("K", aux, "G2"), "nuevo g");
  EXPECT_EQ(Cfg("K", aux, "DATOS"), "d");
}

TEST_F(SettingsTest, StatisticsTwinsReadAndWriteTheirOwnTable) {
  data::DB_Dll& est = data::gDB_Estadisticas();
  Run(est,
      "INSERT INTO TA_CONFIGURACION (CLAVE,GRUPO,VALOR,valoraux) "
      "VALUES ('TimeOut','BaseDeDatos','90','')");
  // The row is stored as 'TimeOut' in a group other than DATOS, and a lower-case key without a
  // group still finds it.
  EXPECT_EQ(CfgKD("timeout"), "90");
  EXPECT_EQ(CfgKD("grServer"), " ");
  EXPECT_EQ(Cfg("TIMEOUT"), " ");  // not in the main database

  // The auxiliary value is always trimmed; an existing row is updated.
  GrabaCfgKD("grserver", basic::Variant(" remoto "), "  a  ", false, "DATOS", false);
  EXPECT_EQ(Row(est, "GRSERVER"), " remoto |a|DATOS");
  // The last argument now asks for trimming, so " otro " is stored as "otro"; the empty auxiliary
  // value leaves the stored "a" in place.
  GrabaCfgKD("GRSERVER", basic::Variant(" otro "), "", false, "DATOS", true);
  EXPECT_EQ(Row(est, "GRSERVER"), "otro|a|DATOS");
  EXPECT_EQ(Row(data::gDB_Dll(), "GRSERVER"), "");
  EXPECT_TRUE(prompts_.Records().empty());
}

TEST_F(SettingsTest, CfgKDOnAClosedConnectionOffersRetry) {
  data::DB_Dll& est = data::gDB_Estadisticas();
  // Unlike Cfg, which answers at once when the flag is down, CfgKD goes on to open and read, hence
  // the boxes below.
  est.gCnn().Close();
  est.gOpenFlag = false;
  // The data layer reports the failed open; then the read of the closed
  // recordset under "CfgKD": Retry repeats it, Abort leaves with "".
  prompts_.ExpectMsgBox(::testing::_, 5, 18);
  prompts_.ExpectMsgBox(::testing::_, 4, 18);
  prompts_.ExpectMsgBox(::testing::_, 3, 18);
  std::string aux = "previo";
  EXPECT_EQ(CfgKD("TimeOut", aux), "");
  EXPECT_EQ(aux, "previo");
  // AbrirRecordset appears once and CfgKD twice: Retry repeats the read of the recordset but not
  // its opening.
  EXPECT_THAT(Titles(prompts_),
              ::testing::ElementsAre(HasSubstr(" - AbrirRecordset Aviso"),
                                     HasSubstr(" - CfgKD Aviso"), HasSubstr(" - CfgKD Aviso")));
}

}  // namespace
}  // namespace app
