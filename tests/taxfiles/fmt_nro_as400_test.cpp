// The fixed-width number of the tax-agency files, under both decimal
// separators of the regional settings.
#include "taxfiles/fmt_nro_as400.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/basic/regional.h"
#include "platform/basic/runtime_error.h"

namespace taxfiles {
namespace {

// One case: the text to format, the counts of integer and decimal digits asked for, and the exact
// text expected back.
struct Caso {
  const char* valor;
  int16_t enteros;
  int16_t decimales;
  const char* esperado;
};

void Verificar(const basic::RegionalProfile& perfil, const std::vector<Caso>& casos) {
  // The profile must be in force before the first call and through the whole loop, because the
  // separator decides how each text is read.
  basic::ScopedRegional regional(perfil);
  for (const Caso& c : casos) {
    EXPECT_EQ(FormatearNroAS400(c.valor, c.enteros, c.decimales), c.esperado)
        << c.valor << " " << c.enteros << " " << c.decimales << " separator " << perfil.decimal;
  }
}

// Decimals beyond the count are cut, not rounded: "12,349" with 4 and 2 gives 001234. The counts
// are minimum widths, so "123456" with 4 stays whole, and a minus sign goes in front of the padded
// digits. A text written with the point, which is not the separator here, comes out as a whole
// number: "12.7" gives 001300 and "-12.5" gives -0013. Empty and non-numeric texts give zeros of
// full width.
TEST(FormatearNroAS400, CommaSeparator) {
  Verificar(basic::RegionalProfile::Plant(), {
                                                 {"1234,5", 12, 2, "00000000123450"},
                                                 {"12,349", 4, 2, "001234"},
                                                 {"25", 4, 2, "002500"},
                                                 {"25", 4, 0, "0025"},
                                                 {"7,99", 3, 0, "007"},
                                                 {"-12,5", 4, 2, "-001250"},
                                                 {"123456", 4, 0, "123456"},
                                                 {",5", 3, 2, "00050"},
                                                 {"12,5", 0, 1, "125"},
                                                 {"0", 0, 0, "0"},
                                                 {"12.7", 4, 2, "001300"},
                                                 {"12.5", 4, 0, "0013"},
                                                 {"-12.5", 4, 0, "-0013"},
                                                 {"-0,5", 4, 2, "-000050"},
                                                 {"1234,5", 13, 0, "0000000001234"},
                                                 {"2,5", 2, 0, "02"},
                                                 {"", 3, 2, "00000"},
                                                 {"abc", 2, 0, "00"},
                                             });
}

// The same rules with the separators exchanged. Here the comma is the foreign sign, and "12,5"
// gives 001200: its fraction is lost.
TEST(FormatearNroAS400, PointSeparator) {
  Verificar(basic::RegionalProfile::Invariant(), {
                                                     {"1234.5", 12, 2, "00000000123450"},
                                                     {"12.349", 4, 2, "001234"},
                                                     {"12,5", 4, 2, "001200"},
                                                     {"-12.5", 4, 2, "-001250"},
                                                     {"-0.5", 4, 2, "-000050"},
                                                     {".5", 3, 2, "00050"},
                                                     {"7.99", 3, 0, "007"},
                                                 });
}

TEST(FormatearNroAS400, NegativeCountIsAnInvalidArgument) {
  try {
    FormatearNroAS400("1", -1, 0);
    // Without this line a call that returns normally would let the test pass, since the check of
    // the error number sits in the catch block.
    FAIL() << "no error";
  } catch (const basic::RuntimeError& e) {
    EXPECT_EQ(e.Number(), 5);
  }
  EXPECT_THROW(FormatearNroAS400("1", 2, -1), basic::RuntimeError);
}

}  // namespace
}  // namespace taxfiles
