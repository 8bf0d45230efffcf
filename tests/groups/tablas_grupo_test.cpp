// The table-driven decisions: key columns, group membership and which points
// of sale receive a table.
#include "groups/tablas_grupo.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/globals.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "support/fake_db.h"
#include "support/test_db.h"

namespace groups {
namespace {

using Claves = std::vector<std::string>;

// Gathers the eight outputs into a list without the empty ones, so each case can write its keys
// briefly. The list's size then tells where the empty tail must begin: with outputs "A", "", "B"
// the list holds two names, the check starts at c[2], finds "B" and fails. A gap is therefore
// caught although the list itself hides it.
Claves Obtener(const std::string& tabla) {
  std::array<std::string, 8> c;
  // An output left untouched would stay "x" and appear as an extra key, so even the tables
  // expected to give an empty list would fail.
  for (auto& s : c) s = "x";  // every output is cleared first
  ObtenerCamposClave(tabla, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
  Claves claves;
  for (const auto& s : c) {
    if (!s.empty()) claves.push_back(s);
  }
  // Names never follow an empty one.
  for (size_t i = claves.size(); i < c.size(); ++i) EXPECT_EQ(c[i], "") << tabla;
  return claves;
}

// The comparison is exact in spelling and in order. That is what tells a derived name from a fixed
// one: V_TA_Rubros gives IDRubro and V_TA_RUBROS gives IDRUBRO, while v_ta_tipoarticulo gives
// IDTIPO in capitals.
TEST(ObtenerCamposClave, EveryRuleFamilyAndItsExceptions) {
  struct Caso {
    std::string tabla;
    Claves claves;
  };
  // Near-identical names sit here to pin which rule wins. V_MA_ARTICULOS has one key and
  // MA_ARTICULOS two; MA_OTRA falls back to Codigo, but [MA_OTRA] in brackets gets nothing while
  // [MA_CARGOS] has its own keys. MV_ASIENTOS and MV_APLICACION fill all eight outputs, so a ninth
  // key would need a wider signature and a larger array in Obtener.
  const std::vector<Caso> casos = {
      // Explicit tables, any case.
      {"V_TA_CategoriaArticulo", {"IdCategoria"}},
      {"S_TA_EQUIV", {"IDARTICULO", "IDUNIDAD", "IDUNIDAD_EQUIV"}},
      {"ac_ventasmes", {"UNEGOCIO", "FECHA", "IDARTICULO"}},
      {"TA_CAI", {"cuenta", "cai", "vencimiento", "tc", "Sucursal", "Letra"}},
      {"V_TA_UNIDADNEGOCIO", {"Codigo"}},
      {"V_TA_FAMILIAS_USUARIOS", {"GrupoUser", "IdFamilia"}},
      // Derived from the name as the caller wrote it.
      {"V_TA_Rubros", {"IDRubro"}},
      {"V_TA_RUBROS", {"IDRUBRO"}},
      {"@ADMIN_V_TA_RUBROS", {"IDRUBRO"}},
      {"@admin_V_TA_Tecnicos", {"IDTecnico"}},
      {"V_TA_ORIGEN", {"IDORIGEN"}},
      {"V_TA_Cajas", {"IDCajas"}},
      {"V_TA_CPRA_VTA", {"IDCOND_CPRA_VTA"}},
      {"v_ta_tipoarticulo", {"IDTIPO"}},
      {"P_MA_Empresas", {"IDEmpresa"}},
      {"P_TA_IDIOMAS", {"IDIDIOMA"}},
      {"P_TA_TITULOs", {"IDTITULO"}},
      {"P_TA_Areas", {"IDAreas"}},
      {"P_TA_Funciones", {"IDFunciones"}},
      {"P_SINDICATOS", {"IdSindicato"}},
      {"TA_Rubros", {"IDRubro"}},
      {"TA_TipoArticulo", {"IDTIPO"}},
      {"V_MA_ARTICULOS", {"IDARTICULO"}},
      {"v_ma_Articulos", {"IDArticulo"}},
      {"MA_ARTICULOS", {"IDARTICULO", "DESCRIPCION"}},
      // Further explicit tables come before the prefix rules.
      {"TA_Cpte", {"CODIGO", "DESCRIPCION"}},
      {"TA_USUARIOS", {"NOMBRE", "GRUPO"}},
      {"MA_CONTACTOS_CUENTAS", {"IDCONTACTO", "CUENTA"}},
      {"MV_ASIENTOS",
       {"CUENTA", "SECUENCIA", "TC", "SUCURSAL", "NUMERO", "LETRA", "[NUMERO ASIENTO]",
        "MES_OPERATIVO"}},
      {"MV_APLICACION",
       {"CUENTA", "TC", "SUCURSAL", "NUMERO", "LETRA", "TCO_ORIGEN", "IDCOMPROBANTE_ORIGEN",
        "IDCOMPROBANTE_PRINT"}},
      {"MA_CUENTAS_CCDIST", {"ID"}},
      // Prefix rules.
      {"TA_MONEDAS", {"CODIGO"}},
      {"TA_CONFIGURACION", {"Clave"}},
      {"ta_config_form", {"Formulario", "Usuario", "TipoObjeto", "Nombre"}},
      {"TA_TAREAS", {"USUARIO", "SISTEMA", "TAREA"}},
      {"MA_PROVEEDORES", {"Codigo", "Razon_Social"}},
      {"ma_clientes", {"Codigo", "Codigo_sucursal"}},
      {"MA_CONDICIONES", {"id"}},
      {"MA_CUENTAS", {"codigo"}},
      {"MA_CUENTASADIC", {"CODIGO"}},
      {"MA_CUENTAS_SALDOS", {"CUENTA", "IDVENDEDOR"}},
      {"MA_ESTADOS", {"id"}},
      {"MA_ClavePIN", {"CUENTA", "MOTIVO", "FECHASOLICITUD"}},
      {"MA_CASH-GRUPO", {"CODIGO_CASH"}},
      {"MA_OTRA", {"Codigo"}},
      {"[MA_CARGOS]", {"Codigo", "nombre"}},
      {"[MA_OTRA]", {}},
      {"MV_PROYECTOS", {"ID", "ASUNTO"}},
      {"MV_AGENDA", {"ID"}},
      {"MV_OTRA", {}},
      // Remaining tables by name.
      {"V_MA_PRECIOS", {"IDLISTA", "TipoLista", "IDARTICULO"}},
      {"v_ta_colores", {"Color"}},
      {"V_MV_CPTE", {"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO"}},
      {"V_MV_STOCK", {"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "SECUENCIA", "IDARTICULO"}},
      // No rule.
      {"V_TA_STATUS", {}},
      {"V_TA_TPV", {}},
      {"", {}},
  };
  for (const auto& c : casos) EXPECT_EQ(Obtener(c.tabla), c.claves) << c.tabla;
}

// Both results are checked because an empty column has two meanings: ta_configuracion is sent with
// no exception column, whereas V_MV_CPTE is not sent at all.
TEST(DestinoEnPuntosDeVenta, EachGroupHasItsExceptionColumn) {
  struct Caso {
    std::string tabla;
    bool enviar;
    std::string columna;
  };
  const std::vector<Caso> casos = {
      {"V_MA_ARTICULOS", true, "OL_ExceptoArticulos"},
      {"@ADMIN_v_ma_articulos", true, "OL_ExceptoArticulos"},
      {"S_TA_EQUIV", true, "OL_ExceptoArticulos"},
      {"V_MA_Precios_Borrador", true, "OL_ExceptoPrecios"},
      {"V_MA_PRECIOS", true, "OL_ExceptoPrecios"},
      {"VT_CLIENTES", true, "OL_ExceptoCuentas"},
      {"MA_CLAVEPIN", true, "OL_ExceptoCuentas"},
      {"TA_CCOSTO", true, "OL_ExceptoTablas"},
      {"V_TA_VENDEDORES", true, "OL_ExceptoTablas"},
      {"ta_configuracion", true, ""},
      {"V_MV_CPTE", false, ""},
      {"MA_CONTACTOS", false, ""},
  };
  for (const auto& c : casos) {
    const DestinoPuntoDeVenta d = DestinoEnPuntosDeVenta(c.tabla);
    EXPECT_EQ(d.enviar, c.enviar) << c.tabla;
    EXPECT_EQ(d.columnaExcepcion, c.columna) << c.tabla;
  }
}

// The settings table of a fresh database, open as the main connection.
class EsTablaDelGrupoTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so base_ can already give its name and connection
  // string. The connection goes into the shared object that gDB_Dll() returns, which outlives the
  // test.
  EsTablaDelGrupoTest() {
    data::DB_Dll& db = data::gDB_Dll();
    db.gServidor = "SQLITE";
    db.gDBName = base_.Name();
    db.OpenServerADODB(false, adodb::adUseClient, base_.ConnectionString(), false, false);
  }
  // This body runs before base_ is destroyed, so the connection is let go while its database still
  // exists. The shared fields and the start parameter are cleared so that no later test inherits
  // them.
  ~EsTablaDelGrupoTest() override {
    data::DB_Dll& db = data::gDB_Dll();
    db.SetCnn(nullptr);
    db.gOpenFlag = false;
    db.gDBName.clear();
    db.gServidor.clear();
    app::gParametroAdicional.clear();
  }
  // Sets (or with a Null value removes) a setting of group DATOS.
  void Ajuste(const std::string& clave, const char* valor, const std::string& aux = "") {
    // Deleting first makes a call replace the setting, which lets the loops below call this once
    // per case without piling up rows for the same key.
    data::gDB_Dll().gCnn().Execute("DELETE FROM TA_CONFIGURACION WHERE CLAVE = '" + clave + "'");
    // A null pointer leaves no row, which differs from "", where a row with an empty value is
    // stored. The tests use both.
    if (valor == nullptr) return;
    data::gDB_Dll().gCnn().Execute(
        "INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, valoraux) VALUES ('" + clave +
        "', 'DATOS', '" + valor + "', '" + aux + "')");
  }

  // Declared before base_, so it is in place before the database is created and is removed after
  // it.
  testsupport::FakeDbScope seams_;
  testsupport::TestDb base_;
};

// The switch must be exactly "0". A missing row, an empty value and a zero with a blank on either
// side all leave the group off.
TEST_F(EsTablaDelGrupoTest, OnlyZeroSwitchesTheGroupOn) {
  struct Caso {
    const char* deshabilitado;  // nullptr: no row
    bool compartida;
  };
  const std::vector<Caso> casos = {{nullptr, false}, {"", false},   {"1", false},  {"NO", false},
                                   {"0", true},      {" 0", false}, {"0 ", false}, {" 0 ", false}};
  for (const auto& c : casos) {
    Ajuste("GRP_Deshabilitado", c.deshabilitado);
    // The table is in the list in every case, so the switch alone decides the result.
    Ajuste("GRP_Tablas", "x", "|V_MA_ARTICULOS|");
    EXPECT_EQ(EsTablaDelGrupo("V_MA_ARTICULOS"), c.compartida)
        << (c.deshabilitado ? c.deshabilitado : "(none)");
    // Not even the tables shared whatever the list holds.
    EXPECT_EQ(EsTablaDelGrupo("ma_contactos_cuentas"), c.compartida);
  }
}

// With the group on, this covers how a name is found in the list and which names need no entry of
// their own.
TEST_F(EsTablaDelGrupoTest, TheListWithAndWithoutBarsAndTheNamesAlwaysShared) {
  Ajuste("GRP_Deshabilitado", "0");
  struct Caso {
    std::string lista;
    std::string tabla;
    bool compartida;
  };
  // A listed name counts when a bar follows it: in the list without outer bars the first name
  // matches and the last does not. The V_MV_ names here are shared once the list holds anything,
  // even "|X|", but not when it is empty. MA_CONTACTOS_CUENTAS and ma_cuentas_servicios are shared
  // even then, though MA_CONTACTOS is not.
  const std::vector<Caso> casos = {
      {"V_MA_ARTICULOS|V_MA_PRECIOS", "V_MA_ARTICULOS", true},
      {"V_MA_ARTICULOS|V_MA_PRECIOS", "V_MA_PRECIOS", false},
      {"|V_MA_ARTICULOS|V_MA_PRECIOS|", "v_ma_precios", true},
      {"|V_MA_ARTICULOS|", "@ADMIN_V_MA_ARTICULOS", true},
      {"|V_MA_ARTICULOS|", "V_MA_ARTICULOS2", false},
      {"", "V_MV_CPTE", false},
      {"|X|", "V_MV_CPTE", true},
      {"|X|", "v_mv_cptedoc", true},
      {"|X|", "V_MV_CPTE_OBSERV", true},
      {"|X|", "V_MV_STATUS", true},
      {"", "MA_CONTACTOS_CUENTAS", true},
      {"", "ma_cuentas_servicios", true},
      {"", "MA_CONTACTOS", false},
  };
  for (const auto& c : casos) {
    // The list goes in the valoraux column; the text in VALOR is a decoy that must not affect the
    // result.
    Ajuste("GRP_Tablas", "valor no leido", c.lista);
    EXPECT_EQ(EsTablaDelGrupo(c.tabla), c.compartida) << c.lista << " / " << c.tabla;
  }
}

TEST_F(EsTablaDelGrupoTest, ChecksWithholdTheAccountsByTheStartParameter) {
  Ajuste("GRP_Deshabilitado", "0");
  // Both account tables are listed, so a false result can come only from GRP_CHECKS.
  Ajuste("GRP_Tablas", "", "|MA_CUENTAS|MA_CUENTASADIC|V_MA_ARTICULOS|");
  struct Caso {
    const char* checks;
    std::string parametro;
    bool compartida;
  };
  // The results follow one character of GRP_CHECKS: the first when the parameter is "1", the third
  // otherwise. A 0 there withholds the accounts; a 1 or a missing character does not. So "0 1"
  // withholds them for "1" but not for "", "1 0" does the reverse, and "0" with "" shares them
  // because there is no third character.
  const std::vector<Caso> casos = {
      {nullptr, "1", true}, {"", "1", true},    {"0 1", "1", false}, {"0 1", "", true},
      {"1 0", "1", true},   {"1 0", "", false}, {"1 0", "2", false}, {"0", "", true},
      {"000", "1", false},  {"111", "", true},
  };
  for (const auto& c : casos) {
    Ajuste("GRP_CHECKS", c.checks);
    // A global that outlasts the loop; the fixture's destructor clears it.
    app::gParametroAdicional = c.parametro;
    const std::string traza = std::string(c.checks ? c.checks : "(none)") + " / " + c.parametro;
    EXPECT_EQ(EsTablaDelGrupo("MA_CUENTAS"), c.compartida) << traza;
    EXPECT_EQ(EsTablaDelGrupo("ma_cuentasadic"), c.compartida) << traza;
    // Other tables are never withheld.
    EXPECT_TRUE(EsTablaDelGrupo("V_MA_ARTICULOS")) << traza;
  }
}

}  // namespace
}  // namespace groups
