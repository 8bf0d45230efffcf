/*
 * Runs rows of inputs through the code look-ups and compares each answer with the literal text
 * expected. The look-ups treat an unknown key differently: species and cut fall back to a default
 * code, a destination gets a placeholder name, a classification comes back empty, and a bruises
 * value outside the table gives no value at all. Each checking loop sets a scoped trace, so a
 * failure names the inputs of its row.
 */
#include "bovrix/code_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bovrix {
namespace {

struct LetterCase {
  std::string letra;
  std::string especie;
  std::string despiece;
};

TEST(CodeTables, SpeciesAndCutByLetter) {
  // The letter is trimmed, its case is ignored and the whole text must match: "OV" is not "O" and
  // falls to the default 1 and 2, as blank and "X" do.
  const std::vector<LetterCase> cases = {
      {"P", "3", "2"},  {"p", "3", "2"},   {"B", "1", "2"},    {"b", "1", "2"},
      {"O", "2", "32"}, {"o", "2", "32"},  {" O ", "2", "32"}, {"  p", "3", "2"},
      {"", "1", "2"},   {"   ", "1", "2"}, {"X", "1", "2"},    {"OV", "1", "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("letra='" + c.letra + "'");
    EXPECT_EQ(ObtenerCodigoEspecieBovrix(c.letra), c.especie);
    EXPECT_EQ(ObtenerCodigoDespieceBovrix(c.letra), c.despiece);
  }
}

struct ClassCase {
  std::string categoria;
  std::string dientes;
  std::string especie;
  std::string codigo;
};

TEST(CodeTables, ClassificationBands) {
  std::vector<ClassCase> cases;
  // Adult rows: up to 6, over 6 up to 8, over 8.
  for (std::string c : {"BY", "VA", "NO", "TO"}) {
    cases.push_back({c, "", "B", "6D - " + c});
    cases.push_back({c, "6", "B", "6D - " + c});
    // The bands meet without a gap: a fraction above 6 is already 8D.
    cases.push_back({c, "6.5", "B", "8D - " + c});
    cases.push_back({c, "7", "B", "8D - " + c});
    cases.push_back({c, "8", "B", "8D - " + c});
    cases.push_back({c, "9", "B", ">8D - " + c});
  }
  // Young rows: up to 2, over 2 up to 4, then nothing.
  for (std::string c : {"NT", "TH", "TM", "VQ"}) {
    cases.push_back({c, "", "B", "2D - " + c});
    cases.push_back({c, "2", "B", "2D - " + c});
    cases.push_back({c, "3", "B", "4D - " + c});
    cases.push_back({c, "4", "B", "4D - " + c});
    // Past 4 teeth a young category has no code; it does not move on to 6D.
    cases.push_back({c, "5", "B", ""});
  }
  // A comma ends the number, so "8,5" reads as 8 and stays in 8D, while "8.5" is over 8. The
  // species is part of the key: NO under O, or BR under B, finds nothing.
  const std::vector<ClassCase> more = {
      {"MEJ", "", "B", "2D - MEJ"},
      {"MEJ", "2", "B", "2D - MEJ"},
      {"MEJ", "3", "B", ""},
      // Ovine rows ignore the teeth.
      {"BR", "", "O", "02.03"},
      {"CP", "9", "O", "02.04"},
      {"CR", "4", "O", "02.01"},
      {"CO", "0", "O", "02.05"},
      {"OV", "12", "O", "02.02"},
      // Case and blanks: the result carries the trimmed upper-case category.
      {" no ", "7", " b ", "8D - NO"},
      {"vq", " 4 ", "b", "4D - VQ"},
      {"   MEJ   ", "", "   B   ", "2D - MEJ"},
      {"ov", "", "o", "02.02"},
      // Teeth text: leading number, "." decimal, junk counts as 0.
      {"NO", "8abc", "B", "8D - NO"},
      {"NO", "abc", "B", "6D - NO"},
      {"NO", "8,5", "B", "8D - NO"},
      {"NO", "8.5", "B", ">8D - NO"},
      // Keys that match no row.
      {"NO", "3", "", ""},
      {"NO", "3", "O", ""},
      {"BR", "3", "B", ""},
      {"XX", "3", "B", ""},
      {"1001234", "0", "B", ""},  // a piece's article code
      {"", "", "", ""},
  };
  cases.insert(cases.end(), more.begin(), more.end());
  for (const auto& c : cases) {
    SCOPED_TRACE("categoria='" + c.categoria + "' dientes='" + c.dientes + "' especie='" +
                 c.especie + "'");
    EXPECT_EQ(ObtenerCodigoClasificacionBovrix(c.categoria, c.dientes, c.especie), c.codigo);
  }
}

TEST(CodeTables, DestinationNames) {
  // Codes are compared as trimmed text, not as numbers: " 104 " matches, "0104" does not.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"106", "Consumo Interno"},    {"104", "Patagonia"},
      {" 104 ", "Patagonia"},        {"107", "General"},
      {"105", "** SIN DESTINO **"},  {"", "** SIN DESTINO **"},
      {"0104", "** SIN DESTINO **"},
  };
  for (const auto& [codigo, nombre] : cases) {
    SCOPED_TRACE("codigo='" + codigo + "'");
    EXPECT_EQ(NombreCodigoDestinoBovrix(codigo), nombre);
  }
}

TEST(CodeTables, BruisesTableAndRejectedValues) {
  // Each digit keeps its own place, with 0 where it is absent: 13 gives 1-0-3. The text counts by
  // its numeric value, so "1.0" equals 1 and "abc" equals 0.
  const std::vector<std::pair<std::string, std::string>> accepted = {
      {"", "0"},        {"0", "0"},        {" 0 ", "0"},    {"1", "1-0-0"},  {"2", "0-2-0"},
      {"3", "0-0-3"},   {"12", "1-2-0"},   {"13", "1-0-3"}, {"23", "0-2-3"}, {"123", "1-2-3"},
      {"1.0", "1-0-0"}, {" 12 ", "1-2-0"}, {"abc", "0"},
  };
  for (const auto& [texto, codigo] : accepted) {
    SCOPED_TRACE("contusiones='" + texto + "'");
    EXPECT_EQ(CodigoContusionesBovrix(texto), codigo);
  }
  // Digits must rise and stay within 1 to 3, so 21 and 132 are refused; 1.5 is refused rather than
  // rounded.
  for (std::string texto : {"4", "21", "321", "-1", "1.5", "132", "1000"}) {
    SCOPED_TRACE("contusiones='" + texto + "'");
    EXPECT_EQ(CodigoContusionesBovrix(texto), std::nullopt);
  }
}

}  // namespace
}  // namespace bovrix
