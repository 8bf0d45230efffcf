// The company settings that start-up loads: defaults on an empty table, the
// demo's full set, odd values, the user's row and the company's fiscal data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/company_settings.h"
#include "app/globals.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/fake_engine.h"
#include "platform/basic/fakes.h"
#include "platform/basic/regional.h"
#include "platform/basic/seams.h"
#include "support/fake_db.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace app {
namespace {

using basic::Currency;

// Every value CargarConfiguracion fills, back to what the program starts with.
void ReiniciarValores() {
  // These globals keep their values from one load to the next, so without this reset a case could
  // pass on what an earlier one left. A setting newly read by the load has to be added here as
  // well.
  gTablaConfiguracion.clear();
  gRutaDocTareas.clear();
  // All flags go to false, including gModuloOrdenDeTrabajo, whose default after a load is true; a
  // true found there was therefore set by the load.
  for (bool* b : {&gMostrarStockEnConsultas,
                  &gExigeClaveConsultaLike,
                  &gUsaConsultaLike,
                  &gUsaMultilesMonedas,
                  &gUsaFacturaProforma,
                  &gUsaCCosto,
                  &gUsaStockUdKg,
                  &gRazonSocialPorUneg,
                  &gValidaCodigoBarra,
                  &gModuloOrdenDeTrabajo,
                  &gVModificaCPrecio,
                  &gCModificaCPrecio,
                  &gMaderera,
                  &gPideClaveStockNeg,
                  &gPideClaveMarkUpBase,
                  &gPideClaveLimiteCredito,
                  &gBloqueoActivo,
                  &gUtilizarFechaDia,
                  &gAsignaLoteIng,
                  &gAsignaLoteIngOP,
                  &data::gConfidencialidad})
    *b = false;
  for (std::string* s : {&gTituloClientes, &gTituloProveedores, &gCantidadDecimales,
                         &gUnidadMedidaM3, &gUnidadMedidaBL, &gUnidadMedidaKG, &gMadTiras, &gMadP2,
                         &gMadML, &gMadM2, &gMadHojas, &gMadMLP2, &gMadM2P2, &gMadMLM2,
                         &gCuentaCtroDist, &gTopDefault, &gUNegocio, &gClasePUsa, &gCondIvaTexto})
    s->clear();
  gPeriodo = 0;
  gCondIvaEmpresa = 0;
  // The load's default background is 0xFFFF00, so this different starting value shows whether the
  // load assigned it.
  gColorFondo = 0xFFFFFF;  // as start-up leaves them
  gColorLetra = 0;
  gMaxDto = Currency();
  gMaxDtoProforma = Currency();
}

// The fixture puts a fake host and a regional profile in place and resets the loaded globals
// before and after each test. A test then creates its own database, passes it to Open, writes rows
// with Settings or Run and calls CargarConfiguracion, whose results are read from the globals.
// Open must come first, because Run and Settings work on the shared connection.
class CompanySettingsTest : public ::testing::Test {
 protected:
  CompanySettingsTest() : plant_(basic::RegionalProfile::Plant()) {
    host_.env["TEMP"] = "x";
    host_.env["TMP"] = scratch_.path().string();
    basic::SetHost(&host_);
    ReiniciarValores();
  }
  ~CompanySettingsTest() override {
    // The databases are locals of the test bodies and are already gone at this point; dropping the
    // shared connection keeps the next test from starting with it.
    data::gDB_Dll().SetCnn(nullptr);
    data::gDB_Dll().gOpenFlag = false;
    data::gUsuarioActual.clear();
    ReiniciarValores();
    // The host is held by pointer, so it is withdrawn before the member host_ is destroyed.
    basic::SetHost(nullptr);
  }
  void Open(const testsupport::TestDb& db) {
    data::gDB_Dll().OpenServerADODB(false, adodb::adUseClient, db.ConnectionString(), false, false);
    ASSERT_TRUE(data::gDB_Dll().gOpenFlag);
  }
  static void Run(const std::string& sql) { data::gDB_Dll().gCnn().Execute(sql); }
  // Replaces the whole table, so a setting not listed in the rows is missing rather than left from
  // the case before. Keys and values are placed in the statement as they stand, so a quote in one
  // would have to be doubled by the caller.
  static void Settings(const std::vector<std::pair<std::string, std::string>>& rows) {
    Run("DELETE FROM TA_CONFIGURACION");
    for (const auto& [clave, valor] : rows) {
      Run("INSERT INTO TA_CONFIGURACION (CLAVE,GRUPO,VALOR) VALUES ('" + clave + "','DATOS','" +
          valor + "')");
    }
  }

  basic::ScopedRegional plant_;
  basic::testing::ScratchFolder scratch_;
  basic::testing::FakeHost host_;
  testsupport::ScriptedPrompts prompts_;
};

TEST_F(CompanySettingsTest, AnEmptyTableGivesEveryDefault) {
  testsupport::TestDb db;
  Open(db);
  data::gUsuarioActual = "nadie";
  CargarConfiguracion("/opt/utbovrix/");

  EXPECT_EQ(gTablaConfiguracion, "ta_configuracion");
  // The file name is appended directly to the folder given, so the argument must end in a slash.
  EXPECT_EQ(gRutaDocTareas, "/opt/utbovrix/KDDOCTareas.kdw");
  for (bool b : {gMostrarStockEnConsultas,
                 gExigeClaveConsultaLike,
                 gUsaConsultaLike,
                 data::gConfidencialidad,
                 gUsaMultilesMonedas,
                 gUsaFacturaProforma,
                 gUsaCCosto,
                 gUsaStockUdKg,
                 gRazonSocialPorUneg,
                 gValidaCodigoBarra,
                 gVModificaCPrecio,
                 gCModificaCPrecio,
                 gMaderera,
                 gPideClaveStockNeg,
                 gPideClaveMarkUpBase,
                 gPideClaveLimiteCredito,
                 gBloqueoActivo,
                 gUtilizarFechaDia,
                 gAsignaLoteIng,
                 gAsignaLoteIngOP})
    EXPECT_FALSE(b);
  // Unlike the flags above, this one is on unless the table says NO.
  EXPECT_TRUE(gModuloOrdenDeTrabajo);
  // A missing setting gives one space, while a setting stored empty gives an empty text, as the
  // "empty decimals" case further down checks.
  EXPECT_EQ(gCantidadDecimales, " ");
  for (const std::string* s : {&gTituloClientes, &gTituloProveedores, &gUnidadMedidaKG, &gMadTiras,
                               &gMadMLM2, &gCuentaCtroDist, &gClasePUsa})
    EXPECT_EQ(*s, "");
  // Unit codes are right-aligned in four characters, so unit 1 has three leading spaces.
  EXPECT_EQ(gUNegocio, "   1");
  EXPECT_EQ(gPeriodo, 0);
  EXPECT_EQ(gColorFondo, 0xFFFF00);
  EXPECT_EQ(gColorLetra, 0);
  EXPECT_EQ(gMaxDto, Currency());
  EXPECT_EQ(gTopDefault, "1000");
  EXPECT_EQ(gCondIvaTexto, " ");
  // With neither CONDIVAEMPRESA nor CONDIVA in the table the number falls back to 1, although the
  // text stays a single space.
  EXPECT_EQ(gCondIvaEmpresa, 1);
  EXPECT_TRUE(prompts_.Records().empty());
}

TEST_F(CompanySettingsTest, TheDemoSet) {
  testsupport::TestDbOptions options;
  options.seed = true;
  testsupport::TestDb db(options);
  Open(db);
  data::gUsuarioActual = "admin";
  CargarConfiguracion("/opt/utbovrix/");

  EXPECT_EQ(gCantidadDecimales, "2");
  EXPECT_EQ(gTituloClientes, "Clientes");
  EXPECT_EQ(gTituloProveedores, "Proveedores");
  EXPECT_EQ(gUnidadMedidaKG, "KG");
  EXPECT_EQ(gPeriodo, 2026);
  EXPECT_FALSE(data::gConfidencialidad);
  EXPECT_FALSE(gMostrarStockEnConsultas);
  // The default for this flag is true, so false here means that the demo's data turned it off.
  EXPECT_FALSE(gModuloOrdenDeTrabajo);
  EXPECT_FALSE(gVModificaCPrecio);
  EXPECT_FALSE(gUtilizarFechaDia);
  EXPECT_EQ(gUNegocio, "   1");
  EXPECT_EQ(gClasePUsa, "12");
  EXPECT_EQ(gTopDefault, "1000");
  EXPECT_EQ(gCondIvaTexto, "1");  // the unit's own condition
  EXPECT_EQ(gCondIvaEmpresa, 1);
  EXPECT_TRUE(prompts_.Records().empty());
}

TEST_F(CompanySettingsTest, OddValuesAsTheConversionsReadThem) {
  testsupport::TestDb db;
  Open(db);
  struct Case {
    std::vector<std::pair<std::string, std::string>> rows;
    // Run after the load; the lambdas capture nothing and read the globals at that moment, so the
    // table can be built before any value is loaded.
    std::function<bool()> check;
    const char* what;
  };
  // Settings differ in how they are read: SS_CONFIDENCIALIDAD does not accept " SI" with its
  // space, while RazonSocialPorUneg trims and ignores case. For PERIODO the leading number counts
  // and halves go to the even neighbour, so "12.5" gives 12 and "13.5kg" gives 14; "99999" is out
  // of range and leaves the 0 of the reset. In MaxDto the comma is the decimal sign, and 12,5 is
  // 125000 in raw units of a ten-thousandth. A CONDIVAEMPRESA that is no number keeps its text,
  // but the number then comes from CONDIVA.
  const std::vector<Case> cases = {
      {{{"UsaFacturaProforma", "si"}}, [] { return gUsaFacturaProforma; }, "lower-case si"},
      {{{"SS_CONFIDENCIALIDAD", " SI"}}, [] { return !data::gConfidencialidad; }, "SI untrimmed"},
      {{{"RazonSocialPorUneg", " si "}}, [] { return gRazonSocialPorUneg; }, "SI trimmed"},
      {{{"UTILIZARFECHADIA", "Si"}}, [] { return gUtilizarFechaDia; }, "day setting"},
      {{{"ModuloOrdenDeTrabajo", ""}}, [] { return gModuloOrdenDeTrabajo; }, "blank is not NO"},
      {{{"ModuloOrdenDeTrabajo", " no "}}, [] { return !gModuloOrdenDeTrabajo; }, "NO trimmed"},
      {{{"V_ModificaCPrecio", "  "}}, [] { return !gVModificaCPrecio; }, "blank is absent"},
      {{{"V_ModificaCPrecio", "No"}}, [] { return !gVModificaCPrecio; }, "NO in any case"},
      {{{"MADERERA", "cualquiera"}}, [] { return gMaderera; }, "present, not NO"},
      {{{"PERIODO", "abc"}}, [] { return gPeriodo == 0; }, "non-numeric number"},
      {{{"PERIODO", "12.5"}}, [] { return gPeriodo == 12; }, "half to even down"},
      {{{"PERIODO", "13.5kg"}}, [] { return gPeriodo == 14; }, "half to even up"},
      {{{"PERIODO", "99999"}}, [] { return gPeriodo == 0; }, "out of range keeps"},
      {{{"CFondo", "0"}}, [] { return gColorFondo == 0xFFFF00; }, "colour 0"},
      {{{"CFondo", "abc"}}, [] { return gColorFondo == 0xFFFF00; }, "colour not a number"},
      {{{"CFondo", "255"}, {"CLetra", "65280"}},
       [] { return gColorFondo == 255 && gColorLetra == 65280; },
       "colours"},
      {{{"Top_Default", "   "}}, [] { return gTopDefault == "1000"; }, "blank top"},
      {{{"Top_Default", " 50 "}}, [] { return gTopDefault == " 50 "; }, "top as read"},
      {{{"CantidadDecimales", ""}}, [] { return gCantidadDecimales.empty(); }, "empty decimals"},
      {{{"TituloClientes", "  Socios "}}, [] { return gTituloClientes == "Socios"; }, "trimmed"},
      {{{"MaxDto", " 12,5 "}}, [] { return gMaxDto == Currency::FromRaw(125000); }, "amount"},
      {{{"MaxDto", "mucho"}}, [] { return gMaxDto == Currency(); }, "amount not a number"},
      {{{"CONDIVAEMPRESA", "3"}}, [] { return gCondIvaEmpresa == 3; }, "VAT condition"},
      {{{"CONDIVAEMPRESA", "abc"}, {"CONDIVA", "4"}},
       [] { return gCondIvaEmpresa == 4 && gCondIvaTexto == "abc"; },
       "VAT condition from CONDIVA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The order matters: clear the globals, replace the table, then load, so that each case sees
    // only its own rows.
    ReiniciarValores();
    Settings(c.rows);
    CargarConfiguracion("/p/");
    EXPECT_TRUE(c.check());
  }
}

TEST_F(CompanySettingsTest, TheNamedUsersRow) {
  testsupport::TestDb db;
  Open(db);
  // The rows cover a proforma flag of 0, NULL and 1, and a unit and class list that are filled,
  // empty or NULL. The doubled quote is SQL's way of writing the name O'Hara.
  Run("INSERT INTO TA_USUARIOS (NOMBRE,SISTEMA,UNegocio,verproforma,clasepusa) VALUES "
      "('sin proforma','VEXO','   2',0,' 1,2,5 '),('proforma nula','VEXO','',NULL,''),"
      "('con proforma','VEXO','   3',1,NULL),('O''Hara','VEXO','   4',1,'7')");
  struct Case {
    std::string user;
    std::string proforma_setting;  // "" = missing
    bool proforma;
    std::string unidad;
    std::string clases;
  };
  // The user's flag can only take the proforma away: 0 overrides a setting of SI, NULL leaves SI
  // in force, and 1 does not turn it on when the setting is missing. The class list " 1,2,5 " is
  // reduced to "125", and an empty unit or an unknown user gives unit 1.
  const Case cases[] = {
      {"sin proforma", "SI", false, "   2", "125"},
      {"proforma nula", "SI", true, "   1", ""},  // Null does not convert; empty unit
      {"con proforma", "", false, "   3", ""},
      {"O'Hara", "SI", true, "   4", "7"},  // a quote in the name
      {"nadie", "SI", true, "   1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    ReiniciarValores();
    // A missing setting is made by passing no rows at all, which is not the same as storing an
    // empty value.
    Settings(c.proforma_setting.empty() ? std::vector<std::pair<std::string, std::string>>{}
                                        : std::vector<std::pair<std::string, std::string>>{
                                              {"UsaFacturaProforma", c.proforma_setting}});
    // The load looks up the row of this user, so the name has to be set before the call.
    data::gUsuarioActual = c.user;
    CargarConfiguracion("/p/");
    EXPECT_EQ(gUsaFacturaProforma, c.proforma);
    EXPECT_EQ(gUNegocio, c.unidad);
    EXPECT_EQ(gClasePUsa, c.clases);
  }
}

TEST_F(CompanySettingsTest, SalesProgramsTakeTheSalesDecimals) {
  testsupport::TestDb db;
  Open(db);
  // Both settings are present, so the result shows which one the load chose and not merely which
  // one exists.
  Settings({{"CantidadDecimales", "2"}, {"CantidadDecimalesVentas", "3"}});
  CargarConfiguracion("/p/");
  EXPECT_EQ(gCantidadDecimales, "2");  // this program is not one of them
}

// A fake host whose program name can be changed between loads, since the load decides by that name
// whether the sales decimals apply.
class SalesProgramHost : public basic::testing::FakeHost {
 public:
  std::string ExecutableName() override { return exe; }
  std::string exe;
};

TEST_F(CompanySettingsTest, TheSalesDecimalsBelongToTheSalesProgramsOnly) {
  testsupport::TestDb db;
  Open(db);
  SalesProgramHost host;
  // The environment is copied so that the temporary folder set up by the fixture still applies
  // under this host.
  host.env = host_.env;
  basic::SetHost(&host);
  struct Case {
    std::string program;
    std::string ventas;  // CantidadDecimalesVentas as stored
    std::string decimales;
  };
  // A sales value is used only if its leading number is above 0, but the text is then taken whole:
  // " 4 decimales" counts as 4 and is stored with its space and its word. "0" and an empty value
  // fall back to the general setting, "2".
  const Case cases[] = {
      {"utbovrix", "3", "2"},
      {"VENTAS", "3", "3"},
      {"facturacion.exe", "3", "3"},               // by the name without its extension, any case
      {"Ventas", " 4 decimales", " 4 decimales"},  // as read
      {"VENTAS", "0", "2"},                        // not above 0
      {"VENTAS", "", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " / " + c.ventas);
    ReiniciarValores();
    host.exe = c.program;
    Settings({{"CantidadDecimales", "2"}, {"CantidadDecimalesVentas", c.ventas}});
    CargarConfiguracion("/p/");
    EXPECT_EQ(gCantidadDecimales, c.decimales);
  }
  // The local host is destroyed at the end of this test, before the fixture's destructor runs, so
  // the pointer goes back to the member.
  basic::SetHost(&host_);
}

TEST_F(CompanySettingsTest, FiscalDataOfTheUnitOrOfTheCompany) {
  testsupport::TestDb db;
  Open(db);
  // Unit 1 has a tax number and unit 2 has none, which is what decides between the unit's data and
  // the company's.
  Run("INSERT INTO V_TA_UNIDADNEGOCIO (Codigo,razon_social,Cuit,PDV) VALUES "
      "('   1','Unidad Uno','30-1',' 0001 '),('   2','Unidad Dos','',' 0002 ')");
  // The plain keys belong to the company; those ending in _UN_1 belong to unit 1 and replace them
  // only when that unit's data is used.
  Settings({{"NOMBRE", "Empresa"},
            {"cuit", "30-9"},
            {"CONDIVAEMPRESA", "1"},
            {"INICIOACTIVIDADES", " 01/01/2000 "},
            {"NROINGRESOSBRUTOS", "IB-EMP"},
            {"CALLE", "Corrales"},
            {"NUMERO", "10"},
            {"PISO", "2"},
            {"Departamento", "B"},
            {"INICIO_ACTIVIDADES_UN_1", "02/02/2002"},
            {"INGRESOS_BRUTOS_UN_1", "IB-1"},
            {"CONDICIONIVA_UN_1", " 4 "},
            {"DOMICILIO_UN_1", "Calle Uno 1"}});
  struct Case {
    std::string unidad;
    std::vector<std::string> expected;  // razon, cuit, inicio, ib, cond, pdv, domicilio
    int16_t cond;
  };
  // The choice is made for the fiscal data as a whole: unit 2 has a name of its own, yet "Empresa"
  // is returned because its tax number is empty. The point of sale is the exception and still
  // comes from the unit, 0002, or is empty when the unit does not exist. "2" is found without its
  // padding, and stored values such as " 0001 " and " 4 " come back trimmed. The company address
  // keeps two spaces between number and floor.
  const Case cases[] = {
      {"   1", {"Unidad Uno", "30-1", "02/02/2002", "IB-1", "4", "0001", "Calle Uno 1"}, 4},
      // The unit exists without a tax number: the company's data.
      {"2", {"Empresa", "30-9", "01/01/2000", "IB-EMP", "1", "0002", "Corrales 10  2 B"}, 1},
      {"9", {"Empresa", "30-9", "01/01/2000", "IB-EMP", "1", "", "Corrales 10  2 B"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unidad);
    std::vector<std::string> got(7);
    // The seven results are returned by reference and are all strings, so a swapped pair would
    // compile; their order is that of the expected list.
    ObtenerDatosEmpresa(c.unidad, got[0], got[1], got[2], got[3], got[4], got[5], got[6]);
    EXPECT_EQ(got, c.expected);
    // The call also rewrites the global VAT condition. There is no reset between cases, so the
    // second one shows the 4 of unit 1 being replaced by the company's 1.
    EXPECT_EQ(gCondIvaTexto, c.expected[4]);
    EXPECT_EQ(gCondIvaEmpresa, c.cond);
  }
}

TEST_F(CompanySettingsTest, VatRatesAreCheckedInOrderUntilOneMatches) {
  testsupport::FakeDbScope fake;
  basic::SetHost(&host_);
  data::gDB_Dll().OpenServerADODB(false, adodb::adUseClient, testsupport::FakeConnectionString(),
                                  false, false);
  auto value = [](const char* v) { return adodb::FakeResult({"VALOR", "valoraux"}, {{v, ""}}); };
  // The closing quote is part of the pattern; without it this answer would also match the
  // statement for 'PIVAREC'.
  fake.Server().OnStatement("'PIVA'", value("21"));
  fake.Server().OnStatement("'PIVAREC'", value("10,5"));
  fake.Server().OnStatement("", adodb::FakeResult({"VALOR", "valoraux"}));  // missing keys
  struct Case {
    float rate;
    bool valid;
    size_t reads;
  };
  // The reads show where the search stops: 21 matches the first key, 10.5 the second, and 27 is
  // refused after all five. Rate 0 is accepted at the third read, because a missing key counts as
  // a rate of zero. These rates are exact in a float, so the comparison has no rounding to allow
  // for.
  const Case cases[] = {{21.0f, true, 1}, {10.5f, true, 2}, {27.0f, false, 5}, {0.0f, true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    // The server's list of statements keeps growing, so each case counts only what was added
    // during its own call.
    const size_t before = fake.Server().Statements().size();
    EXPECT_EQ(EsAlicuotaIvaValida(c.rate), c.valid);
    EXPECT_EQ(fake.Server().Statements().size() - before, c.reads);
  }
}

}  // namespace
}  // namespace app
