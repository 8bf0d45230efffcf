// The article form's members over the code routines, on the form's database.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "articles/frm_art_alta.h"
#include "codes_support.h"
#include "data/db_dll.h"
#include "platform/vexo2/funciones.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace {

// Both outcomes of the free-code search run on one table: first with a gap between stored codes,
// then with the gap filled.
TEST(CodesForm, TheFormResolvesCodesAndWritesAHoleIntoTheIdentifierField) {
  testsupport::TestDb base;
  testsupport::ScriptedPrompts prompts;
  data::DB_Dll db;
  codestest::Conectar(db, base.ConnectionString());
  // Codes 1, 5 and 6 are free here, yet the search must answer 5: the gap below the first stored
  // code doesn't count.
  for (const char* id : {"2", "3", "4", "7"}) {
    db.gCnn().Execute("INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion) VALUES ('" +
                      vexo2::gFunciones().PrepararTexto(id, 25) + "', 'A')");
  }
  articles::FrmArtAlta form;
  form.SetBaseDatos(&db);

  std::string codigo = "8";
  form.BuscarCodigoLibre(codigo);
  EXPECT_EQ(codigo, "5");
  EXPECT_EQ(form.txtfields[0]->text(), "5");

  db.gCnn().Execute("INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion) VALUES ('" +
                    vexo2::gFunciones().PrepararTexto("5", 25) + "', 'A')");
  // The field still holds 5 from the first search, so a marker text is needed to show that the
  // second one writes nothing.
  form.txtfields[0]->setText("sin tocar");
  codigo = "8";
  // Matching on the last character finds 7 whatever padding precedes it; 2 to 5 remain, making 6
  // the next code.
  db.gCnn().Execute("DELETE FROM V_MA_ARTICULOS WHERE Descripcion = 'A' AND IdArticulo LIKE '%7'");
  form.BuscarCodigoLibre(codigo);
  EXPECT_EQ(codigo, "6");
  EXPECT_EQ(form.txtfields[0]->text(), "sin tocar");  // no hole: the field stays

  // ElCodigo edits this argument in place, dropping the comma and the double quotes.
  std::string rubro = "Fiambres, \"quesos\"";
  EXPECT_EQ(form.ElCodigo("v_ta_rubros", rubro), "1000");
  EXPECT_EQ(rubro, "Fiambres quesos");
}

}  // namespace
