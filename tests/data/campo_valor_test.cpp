/*
 * Checks how field and value pairs gathered in the shared gCamposValores list become INSERT and
 * UPDATE text. Each test fills the list through AgregarCampoValor, then passes it to
 * ArmarSentenciaSQL or ArmarListaInsert, or reads the stored values directly. The builders' last
 * argument decides what happens to the list: true keeps it, false cuts it back to one blank entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/campo_valor.h"
#include "platform/basic/regional.h"

namespace data {
namespace {

class CampoValorTest : public ::testing::Test {
 protected:
  void SetUp() override { gCamposValores().assign(1, CampoValor{}); }
  // The flag true starts the list over at entry 0 and false appends, so a repeated call still
  // leaves two entries.
  void AddCodigoNombre() {
    std::string codigo = "5";
    std::string nombre = "O'Brien";
    AgregarCampoValor("CODIGO", codigo, "@", true);
    AgregarCampoValor("NOMBRE", nombre, "'", false);
    EXPECT_EQ(nombre, "OBrien");  // written back to the caller
  }
  basic::ScopedRegional plant_{basic::RegionalProfile::Plant()};
  std::vector<std::string> sentencias_;
};

TEST_F(CampoValorTest, InsertRemovesQuotesInsteadOfDoublingThem) {
  AddCodigoNombre();
  std::string where;
  ArmarSentenciaSQL(gCamposValores(), sentencias_, "T", false, where, false);
  EXPECT_EQ(sentencias_,
            (std::vector<std::string>{"INSERT INTO T (CODIGO,NOMBRE) VALUES (5,'OBrien')", ""}));
  ASSERT_EQ(gCamposValores().size(), 1u);
  EXPECT_EQ(gCamposValores()[0].Campo, "");
  EXPECT_EQ(gCamposValores()[0].Valor, "");
}

TEST_F(CampoValorTest, UpdateAddsTheWhereWordOnlyWhenMissing) {
  struct Case {
    std::string where;
    std::string sentencia;
    std::string where_after;
  };
  // A bare condition gets " WHERE " put in front, hence the two spaces after 'OBrien'; one that
  // already has the word, even in lower case, stays as it was.
  const std::vector<Case> cases = {
      {"CODIGO = 5", "UPDATE T SET CODIGO = 5,NOMBRE = 'OBrien'  WHERE CODIGO = 5",
       " WHERE CODIGO = 5"},
      {"where CODIGO = 5", "UPDATE T SET CODIGO = 5,NOMBRE = 'OBrien' where CODIGO = 5",
       "where CODIGO = 5"},
  };
  for (const auto& c : cases) {
    AddCodigoNombre();
    std::string where = c.where;
    sentencias_.clear();
    ArmarSentenciaSQL(gCamposValores(), sentencias_, "T", true, where, true);
    EXPECT_EQ(sentencias_, (std::vector<std::string>{c.sentencia, ""}));
    EXPECT_EQ(where, c.where_after);
    EXPECT_EQ(gCamposValores().size(), 2u);  // kept
  }
}

TEST_F(CampoValorTest, NullSentinelInAnyCaseIsUnquoted) {
  for (std::string tipo : {"'", "@", ""}) {
    std::string valor = "nULl";
    AgregarCampoValor("C", valor, tipo, true);
    EXPECT_EQ(gCamposValores()[0].Valor, "Null") << tipo;
  }
  // Under the Plant profile the point groups thousands and the comma marks decimals, so 1.234,5 is
  // stored as 1234.5.
  std::string numero = "1.234,5";
  AgregarCampoValor("N", numero, "@", false);
  EXPECT_EQ(gCamposValores()[1].Valor, "1234.5");
}

TEST_F(CampoValorTest, ListsAppendToTheCallersHeadAndBuildingTwiceWritesTheEmptyPair) {
  AddCodigoNombre();
  std::string lista = " INSERT INTO X ";
  ArmarListaInsert(lista, gCamposValores(), true);
  EXPECT_EQ(lista, " INSERT INTO X (CODIGO,NOMBRE) VALUES (5,'OBrien')");
  EXPECT_EQ(gCamposValores().size(), 2u);

  std::string otra;
  // Passing false leaves one blank entry behind, which the next build writes as an empty column
  // and value.
  ArmarListaInsert(otra, gCamposValores(), false);
  std::string vacia;
  ArmarListaInsert(vacia, gCamposValores(), false);
  EXPECT_EQ(vacia, "() VALUES ()");
}

}  // namespace
}  // namespace data
