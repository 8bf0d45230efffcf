// One line of the perceptions and retentions file from one sales-book row.
#include "taxfiles/registro_arciba.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/basic/regional.h"

namespace taxfiles {
namespace {

using basic::Currency;

// Reads the point as decimal sign whatever regional profile is active. The result is dereferenced
// unchecked, so the literals must be valid numbers.
Currency M(const char* texto) { return *Currency::ParseInvariant(texto); }

// A perception of 3% on a B invoice of 1210 (VAT 210).
FilaLibroIva FilaBase() {
  FilaLibroIva f;
  // The two dates differ on purpose, so the output tells which one is used: both date fields of
  // the line carry the sub-journal's date, 06/02/2024.
  f.Fecha = basic::Date::FromParts(2024, 2, 5);
  f.fechasubdiario = basic::Date::FromParts(2024, 2, 6);
  f.TC = "FC";
  f.Sucursal = "0001";
  f.Numero = "00001234";
  f.letra = "B";
  f.CabNombre = "Carnes del Sur SRL";
  f.DOCUMENTO_TIPO = "1";
  f.SituacionIB = "00";
  f.Convenio = "NO";
  f.CodCpteAfip = "006";
  // The total includes everything: 1000 net, 210 VAT and 30 perception.
  f.LIVA_TOTAL = M("1240");
  f.Liva_ImpIva = M("210");
  f.Liva_Ret_IBtos = M("30");
  f.liva_impnetograv = M("1000");
  return f;
}

// The comma profile is declared before the record, so it is in force during the record's whole
// life. One record serves all the rows of a test, which would expose anything left over from the
// row before.
class RegistroArcibaTest : public ::testing::Test {
 protected:
  basic::ScopedRegional plant_{basic::RegionalProfile::Plant()};
  RegistroArciba r_;
};

// The voucher amount is 1240 less the perception of 30 and, for letter B, less the VAT of 210:
// 1000,00. The rate is 30 over 1000, or 03,00, and applied to the base of 1000 it gives 30,00. The
// number field holds Numero alone, zero-filled to 16; Sucursal does not enter it. The tax number
// loses its dashes. The 228 bytes include the closing CR and LF.
TEST_F(RegistroArcibaTest, WholeLineOfAPerception) {
  ASSERT_TRUE(r_.Armar(FilaBase(), "30-71234567-1", "1"));
  const std::string esperado =
      std::string("2029") + "06/02/2024" + "01" + "B" + "0000000000001234" + "06/02/2024" +
      "0000000001000,00" + std::string(16, ' ') + "3" + "30712345671" + "1" + "30712345671" + "1" +
      "Carnes del Sur SRL            " + "0000000000000,00" + "0000000000000,00" +
      "0000000001000,00" + "03,00" + "0000000000030,00" + "0000000000030,00" + " " +
      std::string(10, ' ') + "\r\n";
  EXPECT_EQ(r_.Linea(), esperado);
  EXPECT_EQ(r_.Linea().size(), 228u);
  EXPECT_TRUE(r_.Problemas().empty());
}

struct Caso {
  const char* nombre;
  // Alters a fresh base row, so a case states only what differs from the plain perception.
  std::function<void(FilaLibroIva&)> cambio;
  // The defaults help only a case that stops before them: the list is filled by position, so a
  // case with expected fields has to spell out both values.
  std::string cuit = "30712345671";
  std::string condicion = "1";
  // Field number and expected bytes.
  std::vector<std::pair<size_t, std::string>> campos;
};

// Fields are numbered from 1 in the order of the line. Each case checks only the fields its change
// is about, and the line length is checked for every one.
TEST_F(RegistroArcibaTest, FieldsByCase) {
  const std::vector<Caso> casos = {
      {"IBtos 0 is a perception with rate 00,00",
       [](FilaLibroIva& f) {
         // Zero still counts as a perception, and the 25 in Perc must then be ignored: the rate
         // stays 00,00.
         f.Liva_Ret_IBtos = M("0");
         f.Liva_Ret_Perc = M("25");
       },
       "30712345671",
       "1",
       {{1, "2"}, {19, "00,00"}, {20, "0000000000000,00"}}},
      {"IBtos -10 is a retention, rate from Perc",
       [](FilaLibroIva& f) {
         // A negative amount marks a retention. Its rate comes from Perc over the net, 25 / 1000 =
         // 2.5%, and not from the 10.
         f.Liva_Ret_IBtos = M("-10");
         f.Liva_Ret_Perc = M("25");
       },
       "30712345671",
       "1",
       {{1, "1"}, {19, "02,50"}}},
      {"fc 206 perception gives 10",
       [](FilaLibroIva& f) {
         // Lower case and surrounding blanks must not matter. With code 206 the voucher type is 10
         // instead of the 01 of a plain invoice.
         f.TC = "fc";
         f.CodCpteAfip = " 206 ";
       },
       "30712345671",
       "1",
       {{4, "10"}}},
      {"ND perception gives 09",
       [](FilaLibroIva& f) { f.TC = "ND"; },
       "30712345671",
       "1",
       {{4, "09"}}},
      {"ND retention 207 gives 11",
       [](FilaLibroIva& f) {
         // The type depends on the kind of operation and the voucher code together: ND gives 09 as
         // a perception with code 006, and 11 here.
         f.TC = "ND";
         f.CodCpteAfip = "207";
         f.Liva_Ret_IBtos = M("-1");
       },
       "30712345671",
       "1",
       {{4, "11"}}},
      {"OPG retention 03",
       [](FilaLibroIva& f) {
         f.TC = "OPG";
         f.Liva_Ret_IBtos = M("-1");
       },
       "30712345671",
       "1",
       {{4, "03"}}},
      {"CBCT retention 07",
       [](FilaLibroIva& f) {
         f.TC = "cbct";
         f.Liva_Ret_IBtos = M("-1");
       },
       "30712345671",
       "1",
       {{4, "07"}}},
      {"letter A keeps VAT in the amount and the VAT field",
       [](FilaLibroIva& f) {
         // For letter A the amount stays at 1210 with the VAT shown apart, and the base is the
         // difference, 1000. The next case has the same figures under letter B: the VAT leaves the
         // amount and its own field is zero, yet the base is again 1000.
         f.letra = "A";
         f.LIVA_TOTAL = M("1210");
         f.Liva_Ret_IBtos = M("0");
       },
       "30712345671",
       "1",
       {{8, "0000000001210,00"}, {17, "0000000000210,00"}, {18, "0000000001000,00"}}},
      {"letter B subtracts VAT",
       [](FilaLibroIva& f) {
         f.LIVA_TOTAL = M("1210");
         f.Liva_Ret_IBtos = M("0");
       },
       "30712345671",
       "1",
       {{8, "0000000001000,00"}, {17, "0000000000000,00"}, {18, "0000000001000,00"}}},
      {"VAT of four columns, letter M",
       [](FilaLibroIva& f) {
         // The four VAT columns are added up: 210 + 1.5 + 2.25 + 0.25 = 214. Letter M shows the
         // VAT as A does, also in lower case.
         f.letra = "m";
         f.Liva_ImpIva2 = M("1.5");
         f.Liva_ImpIva3 = M("2.25");
         f.Liva_ImpIva4 = M("0.25");
       },
       "30712345671",
       "1",
       {{17, "0000000000214,00"}}},
      {"amount carries into the unit",
       [](FilaLibroIva& f) { f.LIVA_ImpNetoNGrav = M("100.996"); },
       "30712345671",
       "1",
       {{16, "0000000000101,00"}}},
      {"two decimals half away from zero",
       [](FilaLibroIva& f) { f.LIVA_ImpNetoNGrav = M("0.005"); },
       "30712345671",
       "1",
       {{16, "0000000000000,01"}}},
      {"rate rounded to four then two decimals: 2.996 gives 03,00",
       [](FilaLibroIva& f) { f.Liva_Ret_IBtos = M("29.96"); },
       "30712345671",
       "1",
       {{19, "03,00"}}},
      {"amount 12.345 rounds up",
       // rate 1.00, base 1234.5: 12.345
       [](FilaLibroIva& f) {
         // The base is 1456.5 - 12 - 210 = 1234.5 and the rate 12 / 1200 = 1%. The product falls
         // exactly on a half cent, which goes up to 12,35.
         f.letra = "A";
         f.LIVA_TOTAL = M("1456.5");
         f.Liva_ImpIva = M("210");
         f.Liva_Ret_IBtos = M("12");
         f.liva_impnetograv = M("1200");
       },
       "30712345671",
       "1",
       {{18, "0000000001234,50"}, {19, "01,00"}, {20, "0000000000012,35"}}},
      {"amount 12.3449 is cut",
       // rate 0.01, base 123449: 12.3449
       [](FilaLibroIva& f) {
         // The base is 123659.01 - 0.01 - 210 = 123449 and the rate 0.01 / 100 = 0.01%. The
         // product lies just below the half cent; rounding it first to three decimals would
         // wrongly reach 12,35.
         f.letra = "A";
         f.LIVA_TOTAL = M("123659.01");
         f.Liva_ImpIva = M("210");
         f.Liva_Ret_IBtos = M("0.01");
         f.liva_impnetograv = M("100");
       },
       "30712345671",
       "1",
       {{19, "00,01"}, {20, "0000000000012,34"}, {21, "0000000000012,34"}}},
      {"document type 2",
       [](FilaLibroIva& f) { f.DOCUMENTO_TIPO = "2"; },
       "20-12345678-9",
       "1",
       {{10, "2"}, {12, "4"}, {13, "00000000000"}, {11, "20123456789"}}},
      {"document type empty",
       [](FilaLibroIva& f) { f.DOCUMENTO_TIPO = ""; },
       "20123456789",
       "1",
       {{10, "1"}, {12, "4"}, {13, "00000000000"}}},
      {"document type 3",
       [](FilaLibroIva& f) { f.DOCUMENTO_TIPO = "3"; },
       "20123456789",
       "1",
       {{10, "1"}, {12, "4"}}},
      {"convenio SI",
       [](FilaLibroIva& f) { f.Convenio = "si "; },
       "20123456789",
       "1",
       {{12, "2"}, {13, "20123456789"}}},
      {"situacion 01",
       [](FilaLibroIva& f) { f.SituacionIB = " 01"; },
       "20123456789",
       "1",
       {{12, "4"}, {13, "00000000000"}}},
      {"unlisted situacion, condition 1: blank",
       [](FilaLibroIva& f) { f.SituacionIB = "07"; },
       "20123456789",
       "1",
       {{12, " "}, {13, "20123456789"}}},
      {"unlisted situacion, condition 5",
       [](FilaLibroIva& f) { f.SituacionIB = "07"; },
       "20123456789",
       "5",
       {{12, "5"}, {14, "4"}}},
      {"condition 5 on letter A gives VAT situation 1",
       [](FilaLibroIva& f) { f.letra = "A"; },
       "20123456789",
       " 5",
       {{14, "1"}}},
      {"condition 4 gives 3", [](FilaLibroIva&) {}, "20123456789", "4", {{14, "3"}}},
      {"unknown condition: blank", [](FilaLibroIva&) {}, "20123456789", "9", {{14, " "}}},
      {"name folded and cut",
       [](FilaLibroIva& f) { f.CabNombre = "Peña Ñandú Cía. Frigorífica del Oeste Sociedad"; },
       "20123456789",
       "1",
       {{15, "Pena nandu Cia. Frigorifica de"}}},
      {"name outside Windows-1252",
       [](FilaLibroIva& f) { f.CabNombre = "Łódź 北京 Trading"; },
       "20123456789",
       "1",
       {{15, "Lodz  Trading                 "}}},
      {"voucher number not numeric",
       [](FilaLibroIva& f) { f.Numero = "A-12"; },
       "20123456789",
       "1",
       {{6, "A-12            "}}},
  };
  for (const Caso& c : casos) {
    // The row is rebuilt for each case, so changes do not add up, while the record is the same one
    // throughout.
    FilaLibroIva f = FilaBase();
    c.cambio(f);
    EXPECT_TRUE(r_.Armar(f, c.cuit, c.condicion)) << c.nombre;
    // The length is in bytes and must hold for folded, cut and padded names alike, since the
    // fields are found by position.
    EXPECT_EQ(r_.Linea().size(), 228u) << c.nombre;
    for (const auto& [numero, valor] : c.campos) {
      EXPECT_EQ(r_.Campo(numero), valor) << c.nombre << ", field " << numero;
    }
  }
}

// Rows that cannot be written, and rows written with a problem noted.
TEST_F(RegistroArcibaTest, ProblemsOfTheRow) {
  struct Problema {
    const char* nombre;
    std::function<void(FilaLibroIva&)> cambio;
    std::string cuit;
    // What Armar must return: false for a row that has to stay out of the file.
    bool escribible;
    std::string motivo;
  };
  const std::vector<Problema> casos = {
      {"negative voucher amount", [](FilaLibroIva& f) { f.LIVA_TOTAL = M("-5"); }, "20123456789",
       false, "Importe del comprobante negativo"},
      {"amount of 10^13", [](FilaLibroIva& f) { f.LIVA_ImpNetoNGrav = M("10000000000000"); },
       "20123456789", false, "Otros conceptos de más de 13 cifras"},
      {"rate of 100",
       [](FilaLibroIva& f) {
         // 1000 over a net of 1000 is a rate of 100%, one digit too many for the five characters
         // of the field. The total is raised along with it so that the voucher amount stays at
         // 1000 and the rate is the only problem.
         f.Liva_Ret_IBtos = M("1000");
         f.LIVA_TOTAL = M("2210");
       },
       "20123456789", false, "Alícuota fuera de rango: 100,00"},
      {"negative rate", [](FilaLibroIva& f) { f.liva_impnetograv = M("-1000"); }, "20123456789",
       false, "Alícuota fuera de rango: -3,00"},
      {"zero net", [](FilaLibroIva& f) { f.liva_impnetograv = M("0"); }, "20123456789", false,
       "Neto gravado en cero: no se puede calcular la alícuota"},
      {"no tax number", [](FilaLibroIva&) {}, "", true, "Sin CUIT del cliente"},
      {"tax number too long", [](FilaLibroIva&) {}, "30-712345671-99", true,
       "CUIT de más de 11 caracteres: 3071234567199"},
      {"voucher number too long", [](FilaLibroIva& f) { f.Numero = "12345678901234567"; },
       "20123456789", true, "Número de comprobante de más de 16 caracteres"},
      {"no date", [](FilaLibroIva& f) { f.fechasubdiario.reset(); }, "20123456789", true,
       "Sin fecha de subdiario"},
  };
  for (const auto& c : casos) {
    FilaLibroIva f = FilaBase();
    c.cambio(f);
    EXPECT_EQ(r_.Armar(f, c.cuit, "1"), c.escribible) << c.nombre;
    // Stops here when no problem was noted, because front() on an empty list is undefined.
    ASSERT_FALSE(r_.Problemas().empty()) << c.nombre;
    EXPECT_EQ(r_.Problemas().front(), c.motivo) << c.nombre;
    // Even an unwritable row leaves a line of full length.
    EXPECT_EQ(r_.Linea().size(), 228u) << c.nombre;
  }
  // Nothing of a row with problems is carried into the next one.
  ASSERT_TRUE(r_.Armar(FilaBase(), "20123456789", "1"));
  EXPECT_TRUE(r_.Problemas().empty());
  EXPECT_EQ(r_.Campo(3), "06/02/2024");
}

// Halves go toward plus infinity, not away from zero: 12.345 gives 12.35 but -12.345 gives -12.34,
// and -0.005 gives 0. The decision is made on the shortest decimal text of the number: 1.005 is
// stored slightly below its written value and must still give 1.01. There is a single rounding
// step, so 12.344999 stays at 12.34.
TEST(Redondear, HalvesUpwardOnTheShortestText) {
  struct Caso {
    double n;
    double esperado;
  };
  for (const Caso& c : std::vector<Caso>{{12.345, 12.35},
                                         {12.5, 12.5},
                                         {12.3449, 12.34},
                                         {-12.345, -12.34},
                                         {1.005, 1.01},
                                         {2.675, 2.68},
                                         {30, 30},
                                         {0.125, 0.13},
                                         {-0.005, 0},
                                         {1e-300, 0},
                                         {12.344999, 12.34}}) {
    // A copy that can be changed, so that the last check can tell whether the call altered its
    // argument.
    double n = c.n;
    EXPECT_EQ(redondear(n), c.esperado) << c.n;
    EXPECT_EQ(n, c.n);
  }
}

// The position in the list is the code passed in, and the results do not follow numeric order: "2"
// gives 908, "15" gives 917 and "16" gives 916. Keep the order as it stands when editing.
TEST(ObtenerJurisdiccion, TheTableAndNothingElse) {
  const std::vector<std::string> codigos = {"901", "902", "908", "903", "904", "905", "906", "907",
                                            "909", "910", "911", "912", "913", "914", "915", "917",
                                            "916", "918", "919", "922", "920", "921", "924", "923"};
  for (size_t i = 0; i < codigos.size(); ++i) {
    EXPECT_EQ(obtenerJurisdiccion(std::to_string(i)), codigos[i]) << i;
  }
  // The code is matched as text, not as a number: "2" is in the table, but "02", " 2" and "2a" are
  // not. 24 is the first number past the end.
  for (const char* otro : {"24", "-1", "", "02", " 2", "x", "2a"}) {
    EXPECT_EQ(obtenerJurisdiccion(otro), "") << otro;
  }
}

}  // namespace
}  // namespace taxfiles
