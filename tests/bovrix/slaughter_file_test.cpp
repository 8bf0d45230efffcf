/*
 * Checks, row by row, how one slaughter-result file is built in memory. The tests hand rows to an
 * ArchivoFaena and compare its comma-separated text, line count, lots to stamp and lots that took
 * the default destination. A row is either written, with AgregarFila answering nullopt, or refused
 * with the message for the operator and no trace left. The object carries state from one row to
 * the next, so several tests compare a shared file with a fresh one given the same row. Weight
 * texts and file names are checked separately through their own functions.
 */
#include "bovrix/slaughter_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/basic/currency.h"
#include "platform/basic/regional.h"

namespace bovrix {
namespace {

using basic::Currency;
using basic::Variant;

// Builds a weight from thousandths of a kilo. The raw value of a Currency counts ten-thousandths,
// hence the factor: 123500 becomes raw 1235000, which is 123.5 kg.
Currency Kg(int64_t milesimos) { return Currency::FromRaw(milesimos * 10); }

// A carcass row of lot row 12 (lot "T100") with both halves.
FilaFaena Res() {
  FilaFaena f;
  f.id = int32_t{12};
  // The stray spaces and lower case here are deliberate: "T100 " must come out as T100, " j " with
  // " 2" as J2, and "no" with 7 teeth as "8D - NO".
  f.idtropa = "T100 ";
  f.secuencia = int32_t{3};
  f.kgI = Kg(123500);
  f.kgD = Kg(120250);
  f.categoria = "no";
  f.dientes = int32_t{7};
  f.especie = "B";
  f.codigodestino = "106";
  f.fechahorafinromaneo = *basic::Date::FromParts(2026, 3, 5, 9, 7, 3);
  f.periodo = int32_t{2026};
  f.conformacion = " j ";
  f.contusiones = "12";
  f.terminacion = " 2";
  return f;
}

// A piece row (quarter, offal, package): one weight, null left half.
FilaFaena Pieza(int32_t id, const char* articulo, int64_t milesimos) {
  // Starts from the carcass row, so lot name, date, period, sequence and destination stay the same
  // and only the fields that make it a piece differ.
  FilaFaena f = Res();
  f.id = id;
  f.kgI = basic::Null;
  f.kgD = Kg(milesimos);
  f.categoria = articulo;
  f.dientes = int32_t{0};
  f.conformacion = "";
  f.contusiones = "";
  f.terminacion = "";
  return f;
}

class ArchivoFaenaTest : public ::testing::Test {
 protected:
  // Dates and decimal commas are read under the plant's regional settings for the life of each
  // test; "123,5" as a weight relies on it.
  basic::ScopedRegional regional_{basic::RegionalProfile::Plant()};
  // Chamber 45, with no default destination in use: a row without a destination is refused unless
  // a test passes other options.
  OpcionesArchivoFaena opciones_{"45", false, ""};
};

TEST_F(ArchivoFaenaTest, CarcassRowGivesLeftThenRightHalf) {
  ArchivoFaena archivo(opciones_);
  EXPECT_EQ(archivo.AgregarFila(Res()), std::nullopt);
  EXPECT_EQ(archivo.Contenido(),
            "T100,1,05/03/2026,2026,8D - NO,2,3,123.50,45,106,1157,J2,1-2-0\r\n"
            "T100,1,05/03/2026,2026,8D - NO,2,3,120.25,45,106,1157,J2,1-2-0\r\n");
  EXPECT_EQ(archivo.CantidadLineas(), 2u);
  // Two lines were written, but the lot is listed for stamping once.
  EXPECT_EQ(archivo.TropasAEstampar(), std::vector<int64_t>{12});
  EXPECT_TRUE(archivo.TropasConDestinoDefault().empty());
}

// The file's bytes are in the ANSI code page, and each row gets its own
// texts when the lots' values change and change back.
TEST_F(ArchivoFaenaTest, EachRowsTextsInTheAnsiCodePage) {
  ArchivoFaena archivo(opciones_);
  FilaFaena otra = Res();
  otra.id = int32_t{13};
  otra.idtropa = "Ñ7";
  // A sequence held as text goes out as it stands, and a date held as text is still written as
  // day/month/year.
  otra.secuencia = "3.5";
  otra.terminacion = "ñ";
  otra.fechahorafinromaneo = "2026-03-06 10:00:00";
  otra.dientes = int32_t{9};
  EXPECT_EQ(archivo.AgregarFila(Res()), std::nullopt);
  EXPECT_EQ(archivo.AgregarFila(otra), std::nullopt);
  EXPECT_EQ(archivo.AgregarFila(Res()), std::nullopt);
  const std::string res =
      "T100,1,05/03/2026,2026,8D - NO,2,3,123.50,45,106,1157,J2,1-2-0\r\n"
      "T100,1,05/03/2026,2026,8D - NO,2,3,120.25,45,106,1157,J2,1-2-0\r\n";
  // The literal is cut after \xD1 because a hexadecimal escape would otherwise take in the 7 that
  // follows. Ñ is the single byte D1 and ñ is F1, so the finish keeps its lower case, unlike the
  // conformation. Nine teeth give ">8D" where seven gave "8D".
  EXPECT_EQ(archivo.Contenido(),
            res +
                "\xD1"
                "7,1,06/03/2026,2026,>8D - NO,2,3.5,123.50,45,106,1157,J\xF1,1-2-0\r\n"
                "\xD1"
                "7,1,06/03/2026,2026,>8D - NO,2,3.5,120.25,45,106,1157,J\xF1,1-2-0\r\n" +
                res);
  // Lot 12 came back after lot 13 and is still listed once, in order of first appearance.
  EXPECT_EQ(archivo.TropasAEstampar(), (std::vector<int64_t>{12, 13}));
}

// With a null left half only the right weight is written, and the lot is not marked for stamping.
// Empty bruises become 0, not an empty field.
TEST_F(ArchivoFaenaTest, PieceRowGivesOneLineAndNoStamp) {
  ArchivoFaena archivo(opciones_);
  FilaFaena ovino = Pieza(20, "OV", 18000);
  ovino.especie = "o";
  EXPECT_EQ(archivo.AgregarFila(Pieza(12, "MENUD1", 2675)), std::nullopt);
  EXPECT_EQ(archivo.AgregarFila(ovino), std::nullopt);
  EXPECT_EQ(archivo.Contenido(),
            "T100,1,05/03/2026,2026,,2,3,2.68,45,106,1157,,0\r\n"
            "T100,2,05/03/2026,2026,02.02,32,3,18.00,45,106,1157,,0\r\n");
  EXPECT_TRUE(archivo.TropasAEstampar().empty());
}

// The left half counts from 0.001 kg upwards. Below that, as with 0.0009, zero or a negative
// weight, the right half is still written alone, and the lot is not stamped.
TEST_F(ArchivoFaenaTest, LeftHalfThresholdDecidesLineAndStamp) {
  struct Caso {
    Currency kgI;
    bool lineaIzquierda;
  };
  const std::vector<Caso> casos = {
      {Currency::FromRaw(10), true},  // 0.001
      {Currency::FromRaw(9), false},  // 0.0009
      {Currency(), false},
      {Currency::FromRaw(-50000), false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.kgI.ToInvariantString());
    ArchivoFaena archivo(opciones_);
    FilaFaena f = Res();
    f.kgI = c.kgI;
    ASSERT_EQ(archivo.AgregarFila(f), std::nullopt);
    EXPECT_EQ(archivo.CantidadLineas(), c.lineaIzquierda ? 2u : 1u);
    EXPECT_EQ(archivo.TropasAEstampar().size(), c.lineaIzquierda ? 1u : 0u);
  }
}

TEST_F(ArchivoFaenaTest, WeightTextRoundsHalfToEvenFromCurrency) {
  // An exact half goes to the even cent: 2.675 rises to 2.68 and 2.685 falls to 2.68, while 2.6851
  // is past the half and gives 2.69. The double 2.675 is stored slightly below that value, so
  // rounding it directly would give 2.67; passing through Currency first restores the half.
  const std::vector<std::pair<Variant, std::string>> casos = {
      {Variant(Currency::FromRaw(26750)), "2.68"},  // 2.675
      {Variant(Currency::FromRaw(26850)), "2.68"},  // 2.685
      {Variant(Currency::FromRaw(26851)), "2.69"},
      {Variant(Currency::FromRaw(1235000)), "123.50"},
      {Variant(2.675), "2.68"},
      {Variant(basic::Null), "0.00"},
      {Variant("123,5"), "123.50"},
  };
  for (const auto& [peso, texto] : casos) {
    SCOPED_TRACE(texto);
    EXPECT_EQ(TextoPeso(peso), texto);
  }
}

TEST_F(ArchivoFaenaTest, DefaultDestinationIsUsedOncePerLotOrStops) {
  FilaFaena sinDestino = Res();
  // Blanks alone count as no destination.
  sinDestino.codigodestino = "  ";
  {
    ArchivoFaena archivo(opciones_);
    EXPECT_EQ(archivo.AgregarFila(sinDestino),
              "La tropa T100 no tiene código de destino informado");
    EXPECT_EQ(archivo.Contenido(), "");
  }
  ArchivoFaena archivo({"45", true, "104"});
  ASSERT_EQ(archivo.AgregarFila(sinDestino), std::nullopt);
  ASSERT_EQ(archivo.AgregarFila(sinDestino), std::nullopt);
  EXPECT_NE(archivo.Contenido().find(",45,104,1157,"), std::string::npos);
  // Both rows used the default 104, yet the lot is listed once.
  EXPECT_EQ(archivo.TropasConDestinoDefault(), std::vector<int64_t>{12});
  EXPECT_EQ(archivo.TropasAEstampar(), std::vector<int64_t>{12});
}

TEST_F(ArchivoFaenaTest, RowThatCannotBeWrittenStopsAndAddsNothing) {
  struct Caso {
    std::string nombre;
    void (*cambiar)(FilaFaena&);
    std::string mensaje;
  };
  const std::vector<Caso> casos = {
      {"coma en la tropa", [](FilaFaena& f) { f.idtropa = "T1,00"; },
       "La tropa T1,00 tiene una coma o un salto de línea en el campo IdTropa. Corrija el dato "
       "antes de generar el archivo."},
      {"salto en la secuencia", [](FilaFaena& f) { f.secuencia = "3\n4"; },
       "La tropa T100 tiene una coma o un salto de línea en el campo Secuencia. Corrija el dato "
       "antes de generar el archivo."},
      {"retorno en la terminacion", [](FilaFaena& f) { f.terminacion = "2\r"; },
       "La tropa T100 tiene una coma o un salto de línea en el campo terminacion. Corrija el dato "
       "antes de generar el archivo."},
      {"fecha de texto con coma", [](FilaFaena& f) { f.fechahorafinromaneo = "5,3"; },
       "La tropa T100 tiene una coma o un salto de línea en el campo fechahorafinromaneo. Corrija "
       "el dato antes de generar el archivo."},
      {"coma en el destino", [](FilaFaena& f) { f.codigodestino = "10,6"; },
       "La tropa T100 tiene una coma o un salto de línea en el campo codigodestino. Corrija el "
       "dato antes de generar el archivo."},
      {"contusiones fuera de tabla", [](FilaFaena& f) { f.contusiones = "21"; },
       "La tropa T100 tiene un valor de contusiones no válido (21) en la secuencia 3."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    ArchivoFaena archivo(opciones_);
    // A piece row first, because it adds one line and no stamp: anything beyond that afterwards
    // could only come from the refused carcass.
    ASSERT_EQ(archivo.AgregarFila(Pieza(7, "MENUD1", 1000)), std::nullopt);
    const std::string antes(archivo.Contenido());
    FilaFaena f = Res();
    c.cambiar(f);
    EXPECT_EQ(archivo.AgregarFila(f), c.mensaje);
    EXPECT_EQ(archivo.Contenido(), antes);
    EXPECT_EQ(archivo.CantidadLineas(), 1u);
    EXPECT_TRUE(archivo.TropasAEstampar().empty());
  }
  // The chamber number comes from the options, not the row, and is checked when a row is added;
  // the message still names that row's lot.
  ArchivoFaena conComa({"4,5", false, ""});
  EXPECT_EQ(conComa.AgregarFila(Res()),
            "La tropa T100 tiene una coma o un salto de línea en el campo NUMERO_CAMARA. Corrija "
            "el dato antes de generar el archivo.");
}

// The codes made from a row's texts are those of the row itself, whatever
// rows came before it (texts that split alike, values that come back).
TEST_F(ArchivoFaenaTest, EachRowGetsTheCodesOfItsOwnTexts) {
  std::vector<FilaFaena> filas;
  for (const char* contusiones : {"12", "0", "12", "123"}) {
    FilaFaena f = Res();
    f.contusiones = contusiones;
    filas.push_back(f);
  }
  FilaFaena partida = Res();  // "no" "7" "B" and "no7" "" "B" read alike end to end
  partida.categoria = "no7";
  partida.dientes = "";
  filas.push_back(partida);
  filas.push_back(Res());
  FilaFaena joven = Res();
  joven.categoria = "vq";
  joven.dientes = int32_t{2};
  filas.push_back(joven);
  FilaFaena ovino = Pieza(20, "OV", 18000);
  ovino.especie = "o";
  filas.push_back(ovino);
  filas.push_back(joven);
  filas.push_back(Pieza(12, "MENUD1", 2675));
  filas.push_back(Res());

  ArchivoFaena archivo(opciones_);
  std::string esperado;
  for (const FilaFaena& f : filas) {
    ASSERT_EQ(archivo.AgregarFila(f), std::nullopt);
    // A fresh file has seen no earlier row, so its lines are the reference for the shared one.
    ArchivoFaena sola(opciones_);
    ASSERT_EQ(sola.AgregarFila(f), std::nullopt);
    esperado += sola.Contenido();
  }
  EXPECT_EQ(archivo.Contenido(), esperado);
  // These two fixed texts keep the comparison from passing when both files are wrong alike:
  // bruises "123" must give 1-2-3, and some carcass line must have an empty category text.
  EXPECT_NE(esperado.find(",2,3,123.50,45,106,1157,J2,1-2-3\r\n"), std::string::npos);
  EXPECT_NE(esperado.find("T100,1,05/03/2026,2026,,2,3,123.50,"), std::string::npos);
}

// A row refused half-way may already have made some of its texts; the next
// row that carries the same values gets the lines a fresh file would give it.
TEST_F(ArchivoFaenaTest, ARowRefusedHalfWayLeavesNoStaleText) {
  struct Caso {
    std::string nombre;
    void (*cambiar)(FilaFaena&);
  };
  const std::vector<Caso> casos = {
      {"conformacion", [](FilaFaena& f) { f.conformacion = "u"; }},
      {"terminacion", [](FilaFaena& f) { f.terminacion = "4"; }},
      {"fecha", [](FilaFaena& f) { f.fechahorafinromaneo = *basic::Date::FromParts(2026, 3, 6); }},
      {"periodo", [](FilaFaena& f) { f.periodo = int32_t{2025}; }},
      {"destino", [](FilaFaena& f) { f.codigodestino = "104"; }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    FilaFaena siguiente = Res();
    c.cambiar(siguiente);
    // The refused row carries the same changed value as the one after it and differs only in the
    // line break in its sequence, so a text kept from the refusal would show up in the next row's
    // lines.
    FilaFaena rechazada = siguiente;
    rechazada.secuencia = "3\n4";
    ArchivoFaena archivo(opciones_);
    ASSERT_EQ(archivo.AgregarFila(Res()), std::nullopt);
    const std::string antes(archivo.Contenido());
    ASSERT_NE(archivo.AgregarFila(rechazada), std::nullopt);
    ASSERT_EQ(archivo.AgregarFila(siguiente), std::nullopt);
    ArchivoFaena nuevo(opciones_);
    ASSERT_EQ(nuevo.AgregarFila(siguiente), std::nullopt);
    EXPECT_EQ(archivo.Contenido(), antes + std::string(nuevo.Contenido()));
  }
}

// Day, month, year, hour, minute and second are joined unpadded: 5, 3, 2026, 9, 7, 3 give
// 532026973, and a zero second still leaves its 0.
TEST(NombreArchivoBovrix, PartsWithoutLeadingZeros) {
  EXPECT_EQ(NombreArchivoBovrix(*basic::Date::FromParts(2026, 3, 5, 9, 7, 3)),
            "BOVRIX_532026973.csv");
  EXPECT_EQ(NombreArchivoBovrix(*basic::Date::FromParts(2026, 12, 31, 23, 59, 0)),
            "BOVRIX_3112202623590.csv");
}

}  // namespace
}  // namespace bovrix
