// The look-ups of the article form compare trimmed codes; the demo schema
// indexes each expression they compare, so a look-up never scans the table.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "platform/adodb/sqlite_engine.h"
#include "platform/adodb/tsql_adapter.h"
#include "support/test_db.h"

namespace articles {
namespace {

TEST(EsquemaArticulos, TheLookUpsUseAnIndex) {
  testsupport::TestDb db;
  sqlite3* cn = nullptr;
  ASSERT_EQ(sqlite3_open(db.Path().c_str(), &cn), SQLITE_OK);
  ASSERT_EQ(adodb::RegisterSqliteFunctions(cn), SQLITE_OK);
  // As the data layer writes them (DatosTabla and ExisteEnTabla with
  // trimming, the price of a list, a bar code as stored).
  const char* consultas[] = {
      "SELECT TOP 1 * FROM V_MA_ARTICULOS with(nolock)  WHERE LTRIM(RTRIM(codigobarra)) ='7790'",
      "SELECT TOP 1 * FROM V_MA_ARTICULOS with(nolock)  WHERE LTRIM(RTRIM(IdArticulo)) ='12'",
      "SELECT TOP 1 * FROM V_MA_ARTICULOS with(nolock)  WHERE LTRIM(RTRIM(CodigoArtProveedor)) "
      "='P1'",
      "SELECT TOP 1 * FROM V_MA_ARTICULOS WHERE codigobarra =  '7790'",
      "SELECT TOP 1 * FROM V_MA_PRECIOSCAB with(nolock)  WHERE LTRIM(RTRIM(IdLista)) ='1' ",
      "select precio1 from v_ma_precios where tipolista = 'V' and idlista = '   1' and "
      "idarticulo = '12'",
      "SELECT TOP 1 * FROM v_ta_rubros with(nolock)  WHERE LTRIM(RTRIM(idrubro)) ='1' ",
      "SELECT TOP 1 * FROM V_TA_TipoArticulo with(nolock)  WHERE LTRIM(RTRIM(idTipo)) ='1' ",
      "SELECT TOP 1 * FROM v_ta_unidad with(nolock)  WHERE LTRIM(RTRIM(idunidad)) ='KG' ",
      "SELECT TOP 1 * FROM MA_CUENTAS with(nolock)  WHERE LTRIM(RTRIM(CODIGO)) ='2.1.1.1' ",
  };
  for (const char* consulta : consultas) {
    // The statement as the engine runs it, then its plan.
    const std::string sql = adodb::TranslateTsql(consulta, "main", {}).units.at(0).sql;
    sqlite3_stmt* plan = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(cn, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &plan, nullptr),
              SQLITE_OK)
        << sql;
    std::string detalle;
    while (sqlite3_step(plan) == SQLITE_ROW) {
      detalle += reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
    }
    sqlite3_finalize(plan);
    EXPECT_NE(detalle.find("USING INDEX"), std::string::npos) << sql << "\n" << detalle;
  }
  sqlite3_close(cn);
}

}  // namespace
}  // namespace articles
