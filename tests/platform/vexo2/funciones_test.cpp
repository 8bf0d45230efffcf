/*
 * Tests the shared helpers for text, numbers, paths and stored passwords, mostly with tables of
 * inputs and expected results. They are reached through gFunciones(), a single instance that the
 * tests share. The fixture keeps the plant's regional profile in force during each test, and the
 * conversions depend on it: a comma marks decimals, a point marks thousands and dates run day,
 * month, year. Rows are streamed into the failure message, so a failing one can be told from the
 * rest.
 */
#include "platform/vexo2/funciones.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/basic/regional.h"

namespace vexo2 {
namespace {

using basic::Currency;
using basic::Variant;

class FuncionesTest : public ::testing::Test {
 protected:
  basic::ScopedRegional plant_{basic::RegionalProfile::Plant()};
  Funciones& f_ = gFunciones();
};

TEST_F(FuncionesTest, ConvertirATextoOfEveryKind) {
  struct Case {
    Variant value;
    const char* text;
  };
  // Empty and Null both give an empty text, and strings keep their blanks. Currency holds
  // ten-thousandths, so raw 1235000 is 123,5 and raw 1230000 loses its decimals altogether. A date
  // without a time shows none. The smallest int64_t is there because its absolute value does not
  // fit the type.
  const std::vector<Case> cases = {
      {Variant(), ""},
      {Variant(basic::Null), ""},
      {Variant(""), ""},
      {Variant(" 104 "), " 104 "},
      {Variant(true), "Verdadero"},
      {Variant(false), "Falso"},
      {Variant(int16_t{12}), "12"},
      {Variant(int32_t{-70000}), "-70000"},
      {Variant(int64_t{5000000000}), "5000000000"},
      {Variant(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
      {Variant(123.5), "123,5"},
      {Variant(Currency::FromRaw(1235000)), "123,5"},
      {Variant(Currency::FromRaw(1230000)), "123"},
      {Variant(*basic::Date::FromParts(2026, 3, 5)), "05/03/2026"},
      {Variant(*basic::Date::FromParts(2026, 3, 5, 9, 7, 3)), "05/03/2026 09:07:03"},
  };
  // The text into a string that already held a longer one gives the same.
  std::string texto = "un texto anterior más largo que todos";
  for (const auto& c : cases) {
    EXPECT_EQ(f_.ConvertirATexto(c.value), c.text) << c.text;
    // This form writes into a string the caller supplies, and must replace its contents rather
    // than add to them.
    f_.ConvertirATexto(c.value, texto);
    EXPECT_EQ(texto, c.text) << c.text;
  }
}

TEST_F(FuncionesTest, ConvertirAMoneda) {
  struct Case {
    const char* text;
    int64_t raw;
  };
  // Raw values are ten-thousandths: "123,5" is 1235000. Text that is not wholly a number gives 0
  // without an error, even "12x". "0,00015" is 1.5 units and rounds to 2, and the exponent in
  // "1,5E2" is honoured, giving 150.
  const std::vector<Case> cases = {{"", 0},
                                   {"  ", 0},
                                   {"abc", 0},
                                   {"12x", 0},
                                   {"123,5", 1235000},
                                   {"2,675", 26750},
                                   {"-1.234,56", -12345600},
                                   {" 7 ", 70000},
                                   {"0,00015", 2},
                                   {"1,5E2", 1500000}};
  for (const auto& c : cases) EXPECT_EQ(f_.ConvertirAMoneda(c.text).raw(), c.raw) << c.text;
  // A readable number too large for Currency is an error, unlike unreadable text, which gives 0.
  try {
    f_.ConvertirAMoneda("99999999999999999999");
    ADD_FAILURE() << "no overflow";
  } catch (const basic::RuntimeError& e) {
    EXPECT_EQ(e.Number(), 6);
  }
}

TEST_F(FuncionesTest, ConvertirADoble) {
  // Follows the same reading rules as ConvertirAMoneda, but returns a double.
  const std::vector<std::pair<const char*, double>> cases = {
      {"", 0}, {"abc", 0}, {"123,5", 123.5}, {"-1.234,5", -1234.5}, {" 7 ", 7}, {"1,5E2", 150}};
  for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(f_.ConvertirADoble(text), value) << text;
  int estado = 3;
  f_.RestablecerEstado(estado);
  EXPECT_EQ(estado, 0);
}

// The code is trimmed first and then padded on the left, so " 1 " in width 4 becomes "   1". Only
// plain digits count as a whole number: "-5", "1.5" and "1E5" are left unpadded. The width never
// cuts, so "12345" stays complete in width 4, and a width of 0 or less means no padding.
TEST_F(FuncionesTest, PrepararTexto) {
  struct Case {
    const char* code;
    int width;
    const char* stored;
  };
  // Whole numbers are right-aligned; every other code stays as typed, trimmed.
  const std::vector<Case> cases = {
      {"1", 4, "   1"},        {" 013", 4, " 013"},
      {"1000", 4, "1000"},     {"   1", 4, "   1"},
      {" 1 ", 4, "   1"},      {"12345", 4, "12345"},
      {"A006", 4, "A006"},     {"UD", 4, "UD"},
      {" UD ", 4, "UD"},       {"", 4, ""},
      {"   ", 4, ""},          {"1E5", 4, "1E5"},
      {"-5", 4, "-5"},         {"1.5", 4, "1.5"},
      {"ñu", 4, "ñu"},         {"ABCDEFG", 4, "ABCDEFG"},
      {" texto ", 0, "texto"}, {" 7 ", 0, "7"},
      {"7", -1, "7"},
  };
  for (const auto& c : cases) {
    const std::string stored = f_.PrepararTexto(c.code, c.width);
    EXPECT_EQ(stored, c.stored) << "'" << c.code << "' " << c.width;
    // Preparing a stored code again must not change it, so a caller need not know whether a code
    // was already prepared.
    EXPECT_EQ(f_.PrepararTexto(stored, c.width), stored) << "twice: '" << c.code << "'";
  }
  EXPECT_EQ(f_.PrepararTexto("  7  "), "7");
}

TEST_F(FuncionesTest, CompletarRuta) {
  struct Case {
    const char* folder;
    const char* path;
  };
  // A slash is added only where none ends the path. The empty path stays empty, because a lone "/"
  // would mean the root folder.
  const std::vector<Case> cases = {{"/srv/bovrix", "/srv/bovrix/"},
                                   {"/srv/bovrix/", "/srv/bovrix/"},
                                   {"/", "/"},
                                   {"salida", "salida/"},
                                   {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(f_.CompletarRuta(c.folder), c.path) << c.folder;
}

TEST_F(FuncionesTest, SepararRuta) {
  struct Case {
    const char* ruta;
    const char* carpeta;
    const char* nombre;
    const char* extension;
  };
  // Backslashes come back as slashes and the folder keeps its final one. The extension starts at
  // the last point of the file name, so "foto.v2.PNG" gives "foto.v2" and "PNG". A point in the
  // folder does not count: "img.d/sin_punto" has no extension.
  const std::vector<Case> cases = {{"/srv/img/123.jpg", "/srv/img/", "123", "jpg"},
                                   {"C:\\IMG\\foto.v2.PNG", "C:/IMG/", "foto.v2", "PNG"},
                                   {"img.d/sin_punto", "img.d/", "sin_punto", ""},
                                   {"solo.bmp", "", "solo", "bmp"},
                                   {"carpeta/", "carpeta/", "", ""},
                                   {"", "", "", ""}};
  for (const auto& c : cases) {
    // Filled beforehand to prove that all three outputs are overwritten, even when the part is
    // empty.
    std::string carpeta = "x", nombre = "x", extension = "x";
    f_.SepararRuta(c.ruta, carpeta, nombre, extension);
    EXPECT_EQ(carpeta, c.carpeta) << c.ruta;
    EXPECT_EQ(nombre, c.nombre) << c.ruta;
    EXPECT_EQ(extension, c.extension) << c.ruta;
  }
}

TEST_F(FuncionesTest, ClaveRoundTrips) {
  // The text with a NUL inside is given its length, 9, because a plain literal would end at the
  // NUL.
  const std::vector<std::string> claves = {"",
                                           "a",
                                           "Kalder",
                                           "pindaro",
                                           "con,coma",
                                           "línea\r\nnueva",
                                           "ñandú€",
                                           " blancos ",
                                           std::string("nul\0medio", 9),
                                           "|=;[]",
                                           std::string(300, 'x')};
  for (const auto& clave : claves) {
    std::string stored = f_.CodificarClave(clave);
    // The stored form must fit on one line and contain none of these separators, even when the
    // password does.
    EXPECT_EQ(stored.find_first_of(",\r\n |=; "), std::string::npos) << clave;
    EXPECT_EQ(f_.DecodificarClave(stored), clave) << clave;
    if (!clave.empty()) {
      EXPECT_NE(stored, clave);
    }
  }
  EXPECT_EQ(f_.CodificarClave(""), "");
  // Letter case is part of the password, so the stored forms must differ.
  EXPECT_NE(f_.CodificarClave("pindaro"), f_.CodificarClave("Pindaro"));
}

TEST_F(FuncionesTest, DecodificarClaveKeepsWhatIsNoStoredForm) {
  // A password typed by hand into the settings file is taken as it stands.
  for (const char* text : {"pindaro", "ABC", "ABCD", "00", "G1G1", "abcdef"}) {
    EXPECT_EQ(f_.DecodificarClave(text), text) << text;
  }
}

TEST_F(FuncionesTest, TextHelpers) {
  EXPECT_EQ(f_.ContarPalabras(""), 0);
  EXPECT_EQ(f_.ContarPalabras("   "), 0);
  EXPECT_EQ(f_.ContarPalabras("uno"), 1);
  // A run of blanks separates only once, and tabs and line ends separate like blanks.
  EXPECT_EQ(f_.ContarPalabras("  uno  dos\ttres "), 3);
  EXPECT_EQ(f_.ContarPalabras("SELECT *\r\nFROM t"), 4);
  EXPECT_EQ(f_.CompletarAncho("12,5", 6), "  12,5");
  // Width is counted in characters, not bytes: "año" takes 4 bytes in UTF-8 but 3 places, so two
  // blanks are added.
  EXPECT_EQ(f_.CompletarAncho("año", 5), "  año");
  EXPECT_EQ(f_.CompletarAncho("1234567", 3), "1234567");
  // Cuts by characters too. The result is 5 characters in 7 bytes, and a cut by bytes could split
  // a letter.
  EXPECT_EQ(f_.CortarTexto("ñandúes", 5), "ñandú");
  EXPECT_EQ(f_.CortarTexto("abc", 5), "abc");
  EXPECT_EQ(f_.CortarTexto("abc", -1), "");
  EXPECT_EQ(f_.QuitarCaracteres("a|b=c|", "|"), "ab=c");
  // Takes any number of texts to remove after the first argument.
  EXPECT_EQ(f_.QuitarCaracteres("a|b=c;d", "|", "=", ";"), "abcd");
  EXPECT_EQ(f_.QuitarCaracteres("abc", ""), "abc");
  EXPECT_EQ(f_.LimpiarListaCampos("|A|B|   "), "|A|B|");
  // Only blanks at the end are removed; those in front and between the bars stay.
  EXPECT_EQ(f_.LimpiarListaCampos("  |A| B|"), "  |A| B|");
  EXPECT_EQ(f_.LimpiarListaCampos("   "), "");
  EXPECT_EQ(f_.ReemplazarTexto("1,5,7", ",", "."), "1.5.7");
  // Text just inserted is not searched again, so each "a" doubles once and the replacement ends.
  EXPECT_EQ(f_.ReemplazarTexto("aaa", "a", "aa"), "aaaaaa");
  // An empty search text changes nothing.
  EXPECT_EQ(f_.ReemplazarTexto("abc", "", "x"), "abc");
}

TEST_F(FuncionesTest, ProcesarValorEstado) {
  struct Case {
    const char* text;
    const char* words;
    bool is_one;
  };
  // The list may be separated by commas or semicolons, and blanks and letter case do not matter.
  // An entry must match whole: "S" is not found in "SI", nor "ab" across "a,b". An empty text
  // matches only where the list has an empty entry, as in "SI,,1".
  const std::vector<Case> cases = {
      {"SI", "SI,S,1", true},  {" si ", "SI,S,1", true}, {"1", "SI; S; 1", true},
      {"NO", "SI,S,1", false}, {"", "SI,S,1", false},    {"", "SI,,1", true},
      {"S", "SI", false},      {"ab", "a,b", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(f_.ProcesarValorEstado(c.text, c.words), c.is_one) << c.text << " in " << c.words;
  }
}

TEST_F(FuncionesTest, OneProgramWideInstance) { EXPECT_EQ(&gFunciones(), &f_); }

}  // namespace
}  // namespace vexo2
