// The secondary connections: the statistics database beside the main one,
// and the remote server with the point of sale's link state.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/secondary_connections.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/fakes.h"
#include "platform/basic/seams.h"
#include "support/fake_db.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace app {
namespace {

// Fake host whose program name a test can change between calls, because a failed remote connection
// marks different pending columns depending on that name.
class ProgramHost : public basic::testing::FakeHost {
 public:
  std::string ExecutableName() override { return exe; }
  std::string exe = "utbovrix";
};

testsupport::TestDbOptions Options(bool statistics) {
  testsupport::TestDbOptions o;
  o.statistics = statistics;
  return o;
}

// Opens the main database through the shared data objects with a fake host and a pinned clock, so
// each test starts from known globals. The destructor puts those globals back, since the data
// objects and settings outlive the fixture.
class SecondaryTest : public ::testing::Test {
 protected:
  // The pinned time is what the link-state test later reads back as "16/03/2026 09:05:07". The
  // flag decides whether the test database comes with a statistics database beside it.
  explicit SecondaryTest(bool statistics = true)
      : clock_(*basic::Date::FromParts(2026, 3, 16, 9, 5, 7)), db_(Options(statistics)) {
    host_.env["TEMP"] = "x";
    host_.env["TMP"] = scratch_.path().string();
    // Only the addresses of these members are handed over, so the destructor has to take them back
    // before the members die.
    basic::SetHost(&host_);
    basic::SetClock(&clock_);
    data::DB_Dll& db = data::gDB_Dll();
    // The statistics connection is expected to end up on this same server name, although no test
    // gives it one directly.
    db.gServidor = "SQLITE";
    db.gDBName = db_.Name();
    db.gUsuario = db_.Name();
    db.OpenServerADODB(false, adodb::adUseClient, db_.ConnectionString(), false, false);
    // Zero is not a value the opening should leave here, so a later 90 or 120 proves that the code
    // wrote it.
    gTimeOut = 0;
  }
  ~SecondaryTest() override {
    // Connections are dropped in the destructor body, which runs before the members are destroyed,
    // so none is still held when the test database goes away.
    for (data::DB_Dll* db : {&data::gDB_Dll(), &data::gDB_Estadisticas(), &data::gDB_Remota()}) {
      db->SetCnn(nullptr);
      db->gOpenFlag = false;
      db->gServidor.clear();
      db->gDBName.clear();
      db->gUsuario.clear();
    }
    for (std::string* s : {&gServidorRemoto, &gBaseRemota, &gUsuarioRemoto, &gClaveRemota})
      s->clear();
    // These are the same defaults that the tests expect when the settings hold no usable time-out
    // or lock wait.
    gTimeOut = 90;
    gTimeOutBloqueo = 5;
    basic::SetHost(nullptr);
    basic::SetClock(nullptr);
  }
  static void Run(data::DB_Dll& db, const std::string& sql) { db.gCnn().Execute(sql); }
  // The statistics settings as "CLAVE=VALOR@GRUPO", in key order.
  static std::vector<std::string> StatisticsRows() {
    // The key is returned in the case it is stored in, which lets a test tell a row written by the
    // code ("TIMEOUT") from one the test inserted ("TimeOut").
    auto rs = data::gDB_Estadisticas().gCnn().Execute(
        "SELECT CLAVE, VALOR, GRUPO FROM TA_CONFIGURACION ORDER BY CLAVE");
    std::vector<std::string> rows;
    for (; !rs->Eof(); rs->MoveNext()) {
      rows.push_back(rs->Fields()["CLAVE"].Value().ToString() + "=" +
                     rs->Fields()["VALOR"].Value().ToString() + "@" +
                     rs->Fields()["GRUPO"].Value().ToString());
    }
    return rows;
  }

  basic::testing::ScratchFolder scratch_;
  ProgramHost host_;
  testsupport::PinnedClock clock_;
  testsupport::ScriptedPrompts prompts_;
  testsupport::TestDb db_;
};

TEST_F(SecondaryTest, StatisticsDatabaseOpensOnTheMainServerAndGivesTheTimeOut) {
  struct Case {
    std::optional<std::string> stored;  // nullopt: no TimeOut row
    int16_t timeout;
    std::string row_after;
  };
  // A stored "0" ends as the upper-case row, just like a missing one, so it is written anew. The
  // other two rows keep their own key and value: "120" is used as it stands, while "99999" does
  // not fit the 16-bit variable and yields 90 without being corrected in the table.
  const Case cases[] = {
      {std::nullopt, 90, "TIMEOUT=0@BaseDeDatos"},  // the row is created, 0 = default
      {"120", 120, "TimeOut=120@BaseDeDatos"},
      {"0", 90, "TIMEOUT=0@BaseDeDatos"},
      {"99999", 90, "TimeOut=99999@BaseDeDatos"},  // beyond the range: the default
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("missing"));
    // This first opening only provides a connection for preparing the settings; the second one,
    // below, is the one under test.
    AbrirBaseEstadisticas();
    data::DB_Dll& est = data::gDB_Estadisticas();
    ASSERT_TRUE(est.gOpenFlag);
    // Emptying the whole table lets the final check demand exactly one row, so any other setting
    // written by the opening would fail the test.
    Run(est, "DELETE FROM TA_CONFIGURACION");
    if (c.stored) {
      Run(est,
          "INSERT INTO TA_CONFIGURACION (CLAVE,GRUPO,VALOR) VALUES ('TimeOut','BaseDeDatos','" +
              *c.stored + "')");
    }
    gTimeOut = 0;
    AbrirBaseEstadisticas();  // closes and opens again
    EXPECT_EQ(gTimeOut, c.timeout);
    EXPECT_EQ(est.gServidor, "SQLITE");
    EXPECT_EQ(est.gDBName, cuentas_fijas::kBaseEstadisticas);
    EXPECT_EQ(est.gUserPassWord, cuentas_fijas::kClaveEstadisticas);
    EXPECT_THAT(StatisticsRows(), ::testing::ElementsAre(c.row_after));
  }
  EXPECT_TRUE(prompts_.Records().empty());
}

// The wait for another program's lock: the statistics key "TimeOutBloqueo"
// when it holds a number above 0 (nothing is written for it), else 5 seconds.
TEST_F(SecondaryTest, TheLockWaitComesFromTheStatisticsSettings) {
  const std::pair<std::optional<std::string>, int16_t> cases[] = {
      {std::nullopt, 5}, {"12", 12}, {"0", 5}, {"x", 5}};
  for (const auto& [stored, wait] : cases) {
    SCOPED_TRACE(stored.value_or("missing"));
    AbrirBaseEstadisticas();
    data::DB_Dll& est = data::gDB_Estadisticas();
    // The table keeps its other settings here; only the key under test is removed, so that the
    // "missing" case really has no row.
    Run(est, "DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'TimeOutBloqueo'");
    if (stored) {
      Run(est,
          "INSERT INTO TA_CONFIGURACION (CLAVE,GRUPO,VALOR) VALUES "
          "('TimeOutBloqueo','BaseDeDatos','" +
              *stored + "')");
    }
    // Zero is none of the expected waits, so even the default of 5 has to be assigned by the
    // second opening.
    gTimeOutBloqueo = 0;
    AbrirBaseEstadisticas();
    EXPECT_EQ(gTimeOutBloqueo, wait);
  }
  EXPECT_TRUE(prompts_.Records().empty());
}

// Same fixture with the main database alone, so opening the statistics database must fail.
class NoStatisticsTest : public SecondaryTest {
 protected:
  NoStatisticsTest() : SecondaryTest(false) {}
};

TEST_F(NoStatisticsTest, AMissingStatisticsDatabaseLeavesTheDefaultSilently) {
  gTimeOut = 0;
  AbrirBaseEstadisticas();
  EXPECT_FALSE(data::gDB_Estadisticas().gOpenFlag);
  EXPECT_EQ(gTimeOut, 90);
  EXPECT_TRUE(prompts_.Records().empty());
}

TEST_F(SecondaryTest, Port3306IsNeverTried) {
  // The marker shows that the refusal comes before the remote data object is touched: a normal
  // attempt would replace it with the server name.
  data::gDB_Remota().gServidor = "antes";
  // Apart from the port, these arguments name a database that can be reached, as the next test
  // shows, so the False result comes from the port alone. The spaces around 3306 must not hide it.
  std::string servidor = "SQLITE", base = "KDEstadisticas", usuario = "u", clave = "c";
  EXPECT_FALSE(ConectarBaseRemota(servidor, base, usuario, clave, "1", " 3306 "));
  EXPECT_EQ(data::gDB_Remota().gServidor, "antes");
}

TEST_F(SecondaryTest, DirectConnectionRecordsThePointOfSalesLinkState) {
  // The code is passed as "1" but stored padded to four characters, so the row is found only if
  // the call pads it the same way.
  const std::string tpv =
      "SELECT CONECTADO, ULTIMA_DETECCION, PEND_CLIENTES, PEND_PROVEEDORES, PEND_TABLAS, "
      "PEND_ARTICULOS, PEND_PRECIOS FROM V_TA_TPV WHERE CODIGO = '   1'";
  struct Case {
    std::string base;
    std::string program;
    bool connected;
    std::string state;  // the columns above, "|" between, after the call
  };
  // Success sets CONECTADO to 1 and leaves the detection time null. Failure sets it to 0, stores
  // the clock's time and raises the marks of the running program: "Clientes" marks customers and
  // suppliers, "articulos" marks articles and prices. The names vary in letter case, and one
  // carries ".exe", yet each still finds its marks.
  const Case cases[] = {
      {"KDEstadisticas", "utbovrix", true, "1|<null>|0|0|0|0|0"},
      {"NOEXISTE", "utbovrix", false, "0|16/03/2026 09:05:07|0|0|0|0|0"},
      {"NOEXISTE", "Clientes", false, "0|16/03/2026 09:05:07|1|1|0|0|0"},
      {"NOEXISTE", "VENDEDORES", false, "0|16/03/2026 09:05:07|0|0|1|0|0"},
      {"NOEXISTE", "articulos", false, "0|16/03/2026 09:05:07|0|0|0|1|1"},
      {"NOEXISTE", "Tablas.exe", false, "0|16/03/2026 09:05:07|0|0|1|0|0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base + " / " + c.program);
    // The row is made afresh for each case, so marks from the previous program cannot carry over.
    // The starting 9 is neither outcome, so a 0 or 1 must have been written by the call.
    Run(data::gDB_Dll(), "DELETE FROM V_TA_TPV");
    Run(data::gDB_Dll(),
        "INSERT INTO V_TA_TPV (CODIGO,CONECTADO,ULTIMA_DETECCION) VALUES ('   1',9,NULL)");
    host_.exe = c.program;
    // Spaces, the "tcp/" prefix and the ":1433" suffix must all be removed, since the server is
    // expected to be recorded as plain "SQLITE", whether or not the connection succeeds.
    std::string servidor = " tcp/SQLITE:1433 ", base = c.base, usuario = "u", clave = "c";
    EXPECT_EQ(ConectarBaseRemota(servidor, base, usuario, clave, "1", ""), c.connected);
    EXPECT_EQ(data::gDB_Remota().gOpenFlag, c.connected);
    EXPECT_EQ(data::gDB_Remota().gServidor, "SQLITE");
    if (c.connected) {
      // The remote connection has its own command time-out; gTimeOut is still 0 here, so the 360
      // does not come from it.
      EXPECT_EQ(data::gDB_Remota().gCnn().CommandTimeout(), 360);
    }
    auto rs = data::gDB_Dll().gCnn().Execute(tpv);
    std::string state;
    for (long i = 0; i < rs->Fields().Count(); ++i) {
      const basic::Variant& v = rs->Fields()[i].Value();
      // Null gets its own text so that an untouched detection time cannot be confused with an
      // empty string.
      state += (i ? "|" : "") + (v.IsNull() ? std::string("<null>") : v.ToString());
    }
    EXPECT_EQ(state, c.state);
    // Connected from the arguments: nothing is remembered from the settings.
    EXPECT_EQ(gServidorRemoto, "");
  }
  EXPECT_TRUE(prompts_.Records().empty());
}

TEST_F(SecondaryTest, AQuoteInThePointOfSaleCodeStaysInsideItsLiteral) {
  // Doubled quotes in SQL stand for one, so the three codes are "   1", "'1" and "1'". The last
  // two catch a quote that is dropped or moved.
  Run(data::gDB_Dll(),
      "INSERT INTO V_TA_TPV (CODIGO,CONECTADO) VALUES ('   1',9),('''1',9),('1''',9)");
  host_.exe = "Clientes";
  std::string servidor = "SQLITE", base = "NOEXISTE", usuario = "u", clave = "c";
  EXPECT_FALSE(ConectarBaseRemota(servidor, base, usuario, clave, "'1", ""));
  auto rs = data::gDB_Dll().gCnn().Execute(
      "SELECT CODIGO, CONECTADO, PEND_CLIENTES FROM V_TA_TPV ORDER BY CODIGO");
  std::vector<std::string> rows;
  for (; !rs->Eof(); rs->MoveNext()) {
    rows.push_back(rs->Fields()[0].Value().ToString() + "|" + rs->Fields()[1].Value().ToString() +
                   "|" + rs->Fields()[2].Value().ToString());
  }
  // Only the row whose code is exactly "'1" changes. It already has a non-digit, and it is matched
  // without the padding that "1" receives.
  EXPECT_THAT(rows, ::testing::ElementsAre("   1|9|0", "'1|0|1", "1'|9|0"));
  EXPECT_TRUE(prompts_.Records().empty());
}

TEST_F(SecondaryTest, WithoutAPointOfSaleNothingIsWritten) {
  // The 9 must survive a failed connection: with an empty point-of-sale code there is no row to
  // record the link state in.
  Run(data::gDB_Dll(), "INSERT INTO V_TA_TPV (CODIGO,CONECTADO) VALUES ('   1',9)");
  std::string servidor = "SQLITE", base = "NOEXISTE", usuario = "u", clave = "c";
  EXPECT_FALSE(ConectarBaseRemota(servidor, base, usuario, clave, "", ""));
  auto rs = data::gDB_Dll().gCnn().Execute("SELECT CONECTADO FROM V_TA_TPV");
  EXPECT_EQ(rs->Fields()[0].Value().ToLong(), 9);
}

TEST_F(SecondaryTest, WithoutRemoteSettingsBothDefaultSetsAreStoredAndTheServerIsAbsent) {
  // As on the demo: no remote server is configured. The defaults name no
  // host that can be reached, so both sets fail, silently, after each has
  // been stored.
  AbrirBaseEstadisticas();
  data::DB_Dll& est = data::gDB_Estadisticas();
  ASSERT_TRUE(est.gOpenFlag);
  Run(est, "DELETE FROM TA_CONFIGURACION");
  // With all four left empty, the call takes its data from the statistics settings instead of the
  // arguments.
  std::string servidor, base, usuario, clave;
  EXPECT_FALSE(ConectarBaseRemota(servidor, base, usuario, clave, "1", ""));
  EXPECT_FALSE(data::gDB_Remota().gOpenFlag);
  // The server name left behind is that of the second set, which shows that it was tried after the
  // first. The remembered globals stay empty because neither set connected.
  EXPECT_EQ(data::gDB_Remota().gServidor, cuentas_fijas::kServidorRemotoSecundario);
  EXPECT_EQ(gServidorRemoto, "");
  const std::string base_remota = cuentas_fijas::kBaseRemota;
  const std::string usuario_remoto = cuentas_fijas::kUsuarioRemoto;
  const std::string clave_remota = cuentas_fijas::kClaveRemota;
  EXPECT_THAT(StatisticsRows(),
              ::testing::UnorderedElementsAre(
                  "GRSERVER=" + std::string(cuentas_fijas::kServidorRemoto) + "@DATOS",
                  "GRDBNAME=" + base_remota + "@DATOS", "GRUSER=" + usuario_remoto + "@DATOS",
                  "GRPASS=" + clave_remota + "@DATOS",
                  "GRSERVER1=" + std::string(cuentas_fijas::kServidorRemotoSecundario) + "@DATOS",
                  "GRDBNAME1=" + base_remota + "@DATOS", "GRUSER1=" + usuario_remoto + "@DATOS",
                  "GRPASS1=" + clave_remota + "@DATOS"));
  EXPECT_TRUE(prompts_.Records().empty());
}

TEST_F(SecondaryTest, FromTheSettingsTheSecondSetIsTriedWhenTheFirstFails) {
  AbrirBaseEstadisticas();
  data::DB_Dll& est = data::gDB_Estadisticas();
  ASSERT_TRUE(est.gOpenFlag);
  Run(est, "DELETE FROM TA_CONFIGURACION");
  // The first set names the server only: its other keys take the defaults,
  // whose database is not on this server. The second set reaches the
  // statistics database itself.
  Run(est,
      "INSERT INTO TA_CONFIGURACION (CLAVE,GRUPO,VALOR) VALUES ('grServer','DATOS',' SQLITE '),"
      "('grServer1','DATOS','SQLITE'),('grdbname1','DATOS','KDEstadisticas')");
  std::string servidor, base, usuario, clave;
  EXPECT_TRUE(ConectarBaseRemota(servidor, base, usuario, clave, "1", ""));
  EXPECT_TRUE(data::gDB_Remota().gOpenFlag);
  // The remembered values are those of the set that connected, the second one. Its user and
  // password were not in the table, so they come from the defaults.
  EXPECT_EQ(gServidorRemoto, "SQLITE");
  EXPECT_EQ(gBaseRemota, "KDEstadisticas");
  EXPECT_EQ(gUsuarioRemoto, cuentas_fijas::kUsuarioRemoto);
  EXPECT_EQ(gClaveRemota, cuentas_fijas::kClaveRemota);
  const std::string base_remota = cuentas_fijas::kBaseRemota;
  const std::string usuario_remoto = cuentas_fijas::kUsuarioRemoto;
  const std::string clave_remota = cuentas_fijas::kClaveRemota;
  // Keys are matched regardless of case: "grServer" is used and gets no "GRSERVER" twin. Its
  // stored value keeps its spaces although the server is used trimmed, and only the five missing
  // keys are added, in upper case.
  EXPECT_THAT(StatisticsRows(),
              ::testing::UnorderedElementsAre(
                  "grServer= SQLITE @DATOS", "GRDBNAME=" + base_remota + "@DATOS",
                  "GRUSER=" + usuario_remoto + "@DATOS", "GRPASS=" + clave_remota + "@DATOS",
                  "grServer1=SQLITE@DATOS", "grdbname1=KDEstadisticas@DATOS",
                  "GRUSER1=" + usuario_remoto + "@DATOS", "GRPASS1=" + clave_remota + "@DATOS"));

  // Both sets unreachable: False, silently, and nothing remembered.
  gServidorRemoto.clear();
  // The first set already fails on its default database, so spoiling the second set's database
  // leaves nothing to connect to.
  Run(est, "UPDATE TA_CONFIGURACION SET VALOR = 'NOEXISTE' WHERE CLAVE = 'grdbname1'");
  EXPECT_FALSE(ConectarBaseRemota(servidor, base, usuario, clave, "1", ""));
  // The flag was true after the previous call, so a failed attempt must also clear the state of
  // the earlier remote connection.
  EXPECT_FALSE(data::gDB_Remota().gOpenFlag);
  EXPECT_EQ(gServidorRemoto, "");
  EXPECT_TRUE(prompts_.Records().empty());
}

}  // namespace
}  // namespace app
