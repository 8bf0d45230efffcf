/*
 * Checks how table names in a statement are rewritten according to who runs it. AplicarSinonimos
 * takes the text and a ContextoSinonimos; administrators keep the real names, while for other
 * users restricted tables are redirected to names starting with SS_. The @Admin_ marker, the
 * confidentiality setting and the lists of programs each make exceptions. Usuario builds the
 * context and Check runs a table of cases against it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/sinonimos.h"

namespace data {
namespace {

// The default program is in neither list, so unless a test names another one, both the
// V_TA_DEPOSITO and V_TA_FAMILIAS redirections apply.
ContextoSinonimos Usuario(bool admin, bool confidencialidad = false,
                          std::string programa = "UTBovrix") {
  ContextoSinonimos c;
  c.es_admin = admin;
  c.confidencialidad = confidencialidad;
  c.programa = std::move(programa);
  // Each list frees one table: programs listed here keep the real V_TA_DEPOSITO, and those in the
  // next list the real V_TA_FAMILIAS.
  c.programas_deposito = {"FichaStock", "InformeStock"};
  c.programas_familias = {"ListaPrecios", "Etiquetas"};
  return c;
}

struct Case {
  std::string sql;
  std::string esperado;
};

// EXPECT_EQ lets the loop go on after a mismatch, and the printed statement tells which case
// failed.
void Check(const std::vector<Case>& cases, const ContextoSinonimos& contexto) {
  for (const auto& c : cases) EXPECT_EQ(AplicarSinonimos(c.sql, contexto), c.esperado) << c.sql;
}

// For an administrator the only change is the removal of the marker, in any case, and not inside
// quoted text.
TEST(Sinonimos, AdministratorsReadTheRealTablesWithoutMarkers) {
  Check({{"SELECT * FROM @Admin_MA_CUENTAS", "SELECT * FROM MA_CUENTAS"},
         {"SELECT * FROM MA_CUENTAS, @ADMIN_v_ta_cajas", "SELECT * FROM MA_CUENTAS, v_ta_cajas"},
         {"SELECT '@Admin_X' FROM MA_CUENTAS", "SELECT '@Admin_X' FROM MA_CUENTAS"}},
        Usuario(true));
}

TEST(Sinonimos, OtherUsersAreRedirectedInEveryContext) {
  // The replacement is a fixed name, not the text found with a prefix: ma_cuentas comes back in
  // capitals, and AC_CUENTASDIARIO_CCOSTO gains an underscore inside, as
  // SS_AC_CUENTAS_DIARIO_CCOSTO. That name also begins with another restricted one,
  // AC_CUENTASDIARIO, so names must be matched whole.
  Check(
      {
          {"SELECT * FROM MA_CUENTAS WHERE CODIGO = 1",
           "SELECT * FROM SS_MA_CUENTAS WHERE CODIGO = 1"},
          {"SELECT * FROM (MA_CUENTAS )", "SELECT * FROM (SS_MA_CUENTAS )"},
          {"SELECT MA_CUENTAS.CODIGO FROM X", "SELECT SS_MA_CUENTAS.CODIGO FROM X"},
          {"SELECT (MA_CUENTAS.CODIGO)", "SELECT (SS_MA_CUENTAS.CODIGO)"},
          {"SELECT A,MA_CUENTAS.CODIGO", "SELECT A,SS_MA_CUENTAS.CODIGO"},
          {"{MA_CUENTAS.CODIGO}", "{SS_MA_CUENTAS.CODIGO}"},
          // Whatever stands around the name, it is found.
          {"SELECT * FROM\nMA_CUENTAS", "SELECT * FROM\nSS_MA_CUENTAS"},
          {"SELECT * FROM\tma_cuentas\tA", "SELECT * FROM\tSS_MA_CUENTAS\tA"},
          {"SELECT * FROM X,MA_CUENTAS", "SELECT * FROM X,SS_MA_CUENTAS"},
          {"SELECT *\r\nFROM\r\nMA_CUENTAS\r\n", "SELECT *\r\nFROM\r\nSS_MA_CUENTAS\r\n"},
          {"SELECT * FROM \"MA_CUENTAS\" C", "SELECT * FROM \"SS_MA_CUENTAS\" C"},
          {"MA_CUENTAS", "SS_MA_CUENTAS"},
          {"SELECT * FROM dbo.MA_CUENTAS", "SELECT * FROM dbo.SS_MA_CUENTAS"},
          {"SELECT * FROM [MA_CUENTAS]", "SELECT * FROM [SS_MA_CUENTAS]"},
          // Longer names and quoted text are left alone.
          {"SELECT * FROM V_MA_CUENTAS", "SELECT * FROM V_MA_CUENTAS"},
          {"SELECT * FROM X WHERE T = 'MA_CUENTAS '", "SELECT * FROM X WHERE T = 'MA_CUENTAS '"},
          // A quote inside a comment or a delimited name opens no text.
          {"SELECT A -- it's\nFROM MA_CUENTAS", "SELECT A -- it's\nFROM SS_MA_CUENTAS"},
          {"SELECT A /* ' */ FROM MA_CUENTAS", "SELECT A /* ' */ FROM SS_MA_CUENTAS"},
          {"SELECT [it's] FROM MA_CUENTAS", "SELECT [it's] FROM SS_MA_CUENTAS"},
          {"SELECT \"it's\" FROM MA_CUENTAS", "SELECT \"it's\" FROM SS_MA_CUENTAS"},
          {"SELECT * FROM V_TA_DEPOSITO D JOIN V_TA_FAMILIAS F ON 1=1",
           "SELECT * FROM SS_V_TA_DEPOSITO D JOIN SS_V_TA_FAMILIAS F ON 1=1"},
          {"SELECT * FROM V_TA_CAJAS,AC_CUENTASDIARIO,AC_CUENTASDIARIO_CCOSTO",
           "SELECT * FROM SS_V_TA_CAJAS,SS_AC_CUENTASDIARIO,SS_AC_CUENTAS_DIARIO_CCOSTO"},
      },
      Usuario(false));
}

TEST(Sinonimos, TheMarkerKeepsTheRealAccountsTableEverywhere) {
  // One marker anywhere keeps every MA_CUENTAS real, even when it stands on another table as in
  // the second case. Other tables are decided one mention at a time: there the marked V_TA_CAJAS
  // stays real and the unmarked one is redirected.
  Check({{"SELECT * FROM @Admin_MA_CUENTAS A JOIN MA_CUENTAS B ON A.X=B.X",
          "SELECT * FROM MA_CUENTAS A JOIN MA_CUENTAS B ON A.X=B.X"},
         {"SELECT * FROM @Admin_V_TA_CAJAS, MA_CUENTAS, V_TA_CAJAS",
          "SELECT * FROM V_TA_CAJAS, MA_CUENTAS, SS_V_TA_CAJAS"}},
        Usuario(false));
}

TEST(Sinonimos, AccountingEntriesFollowTheConfidentialitySetting) {
  const std::string sql = "SELECT * FROM MV_ASIENTOS A JOIN MA_CUENTAS C ON 1=1";
  // With the setting off, naming MV_ASIENTOS also keeps MA_CUENTAS real, though alone it would be
  // redirected; the statement comes back unchanged.
  EXPECT_EQ(AplicarSinonimos(sql, Usuario(false, false)), sql);
  // With the setting on, both tables are redirected together.
  EXPECT_EQ(AplicarSinonimos(sql, Usuario(false, true)),
            "SELECT * FROM SS_MV_ASIENTOS A JOIN SS_MA_CUENTAS C ON 1=1");
  // A name inside quoted text does not switch the redirection off.
  EXPECT_EQ(AplicarSinonimos("SELECT * FROM MA_CUENTAS WHERE X='MV_ASIENTOS'", Usuario(false)),
            "SELECT * FROM SS_MA_CUENTAS WHERE X='MV_ASIENTOS'");
}

TEST(Sinonimos, ListedProgramsKeepTheirRealTables) {
  const std::string sql = "SELECT * FROM V_TA_DEPOSITO, V_TA_FAMILIAS";
  // The program is "FichaStock" in the list and "fichastock" here, so the match must ignore case.
  // Being listed for one table gives no right to the other.
  EXPECT_EQ(AplicarSinonimos(sql, Usuario(false, false, "fichastock")),
            "SELECT * FROM V_TA_DEPOSITO, SS_V_TA_FAMILIAS");
  EXPECT_EQ(AplicarSinonimos(sql, Usuario(false, false, "Etiquetas")),
            "SELECT * FROM SS_V_TA_DEPOSITO, V_TA_FAMILIAS");
}

// Confidentiality is on here because MV_ASIENTOS is redirected only then.
TEST(Sinonimos, EachRestrictedNameIsFoundWrittenAlone) {
  // A statement naming one table only, in any case, is still rewritten: the
  // statements that name none go through untouched.
  Check({{"select * from v_ta_deposito", "select * from SS_V_TA_DEPOSITO"},
         {"select * from Mv_Asientos", "select * from SS_MV_ASIENTOS"},
         {"select * from v_ta_familias", "select * from SS_V_TA_FAMILIAS"},
         {"select * from v_ta_Cajas", "select * from SS_V_TA_CAJAS"},
         {"select * from ac_cuentasdiario", "select * from SS_AC_CUENTASDIARIO"},
         {"select * from ac_cuentasdiario_ccosto", "select * from SS_AC_CUENTAS_DIARIO_CCOSTO"},
         {"select * from @admin_v_ta_articulos", "select * from v_ta_articulos"},
         {"select * from v_ma_articulos", "select * from v_ma_articulos"}},
        Usuario(false, true));
  // QuitarMarcaAdmin takes no context: it only removes the marker, in any case, and returns other
  // text as it was.
  EXPECT_EQ(QuitarMarcaAdmin("select * from x"), "select * from x");
  EXPECT_EQ(QuitarMarcaAdmin("select * from @aDMIN_x"), "select * from x");
}

}  // namespace
}  // namespace data
