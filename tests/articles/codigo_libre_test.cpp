// BuscarCodigoLibre: the first hole in the numeric article identifiers.
#include <gtest/gtest.h>

#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "articles/codigo_libre.h"
#include "codes_support.h"
#include "platform/vexo2/funciones.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace {

using articles::BuscarCodigoLibre;

class CodigoLibreTest : public ::testing::Test {
 protected:
  void SetUp() override { codestest::Conectar(db_, base_.ConnectionString()); }

  // Articles with these identifiers (numbers in their stored form).
  void Articulos(const std::vector<std::string>& ids) {
    db_.gCnn().Execute("DELETE FROM V_MA_ARTICULOS");
    for (const std::string& id : ids) Articulo(vexo2::gFunciones().PrepararTexto(id, 25), "");
  }
  void Articulo(const std::string& id, const std::string& codigo_barra) {
    db_.gCnn().Execute(
        "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, CodigoBarra) VALUES ('" + id +
        "', 'A', " + (codigo_barra.empty() ? std::string("NULL") : "'" + codigo_barra + "'") + ")");
  }

  testsupport::TestDb base_;
  data::DB_Dll db_;
  testsupport::ScriptedPrompts prompts_;
};

TEST_F(CodigoLibreTest, TheFirstHoleOrTheNextNumber) {
  struct Caso {
    std::vector<std::string> ids;
    std::string propuesto;
    std::string codigo;
    std::optional<std::string> hueco;
  };
  const std::vector<Caso> casos = {
      {{"2", "3", "4", "7"}, "8", "5", "5"},
      {{"2", "3", "4"}, "5", "5", std::nullopt},  // no hole: the field stays as it was
      {{"1", "3", "4"}, "5", "5", std::nullopt},  // the first row is compared with nothing
      {{"1"}, "77", "77", std::nullopt},          // nothing above 1: the code passed in
      {{}, "1", "1", std::nullopt},               // an empty table
      {{"2", "3", "12", "13", "15"}, "16", "4", "4"},
  };
  for (const Caso& caso : casos) {
    Articulos(caso.ids);
    for (int tramo : {5000, 2, 1}) {  // in pieces, the same walk
      const auto r = BuscarCodigoLibre(db_, caso.propuesto, tramo);
      EXPECT_EQ(r.codigo, caso.codigo) << caso.propuesto << " tramo " << tramo;
      EXPECT_EQ(r.hueco, caso.hueco) << caso.propuesto << " tramo " << tramo;
    }
  }
}

TEST_F(CodigoLibreTest, ANonNumericIdentifierIsPassedOverWithoutAHoleAcrossIt) {
  Articulos({"2", "3", "4", "40"});
  Articulo(std::string(23, ' ') + "3B", "");  // blank-led, between 4 and 40 in text order
  for (int tramo : {5000, 1}) {
    const auto r = BuscarCodigoLibre(db_, "99", tramo);
    EXPECT_EQ(r.codigo, "41") << tramo;
    EXPECT_EQ(r.hueco, std::nullopt) << tramo;
  }
}

TEST_F(CodigoLibreTest, ACodeAnArticleAnswersToGivesTheHighestNumericIdentifierPlusOne) {
  const auto& f = vexo2::gFunciones();
  Articulos({"2", "3", "4", "7"});
  Articulo(f.PrepararTexto("900", 25), f.PrepararTexto("5", 25));  // 5 is a bar code
  auto r = BuscarCodigoLibre(db_, "901");
  EXPECT_EQ(r.hueco, "5");
  EXPECT_EQ(r.codigo, "901");

  // A letter identifier at the top of the table is no number: the highest
  // numeric one counts.
  Articulos({"1", "2", "3", "4"});
  Articulo("ZZZ", "");
  Articulo(f.PrepararTexto("50", 25), f.PrepararTexto("5", 25));
  Articulo(f.PrepararTexto("60", 25), f.PrepararTexto("61", 25));  // 60 + 1 is taken too
  r = BuscarCodigoLibre(db_, "61");
  EXPECT_EQ(r.hueco, "5");
  EXPECT_EQ(r.codigo, "62");
}

// A long walk lets the event loop run now and then (the form stays painted).
TEST_F(CodigoLibreTest, ALongWalkLetsTheEventLoopRun) {
  constexpr int kIds = 15000;
  std::string valores;
  for (int i = 2; i <= kIds + 1; ++i) {
    valores += (valores.empty() ? "" : ",") + std::string("('") +
               vexo2::gFunciones().PrepararTexto(std::to_string(i), 25) + "','A')";
    if (i % 500 == 0 || i == kIds + 1) {
      db_.gCnn().Execute("INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion) VALUES " + valores);
      valores.clear();
    }
  }
  bool atendido = false;
  QTimer::singleShot(0, [&] { atendido = true; });
  const auto r = BuscarCodigoLibre(db_, "1", 1);  // 15,000 pieces of one row
  EXPECT_EQ(r.codigo, std::to_string(kIds + 2));
  EXPECT_TRUE(atendido);
}

}  // namespace
