// The members the tax-agency files use: the text clean-up, the days of a
// month and bringing a minimised form back.
#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "platform/basic/runtime_error.h"
#include "platform/vexo2/funciones.h"

namespace vexo2 {
namespace {

TEST(NormalizarTexto, KeepsPrintableAsciiAndFoldsMarkedLetters) {
  struct Caso {
    std::string entrada;
    std::string salida;
  };
  // A letter may grow into two, as "ß" into "ss". Tab, CR and LF each become one blank, hence the
  // two blanks before "line". Characters without an ASCII counterpart vanish and leave no blank:
  // "€5" gives "5". In the row with broken UTF-8, the byte \xc3 announces a second byte that never
  // comes, and dropping it must not take the "(" along.
  const std::vector<Caso> casos = {
      {"Frigorifico S.A. (CUIT 30-1)", "Frigorifico S.A. (CUIT 30-1)"},
      {"Peña Ñandú", "Pena Nandu"},
      {"ÁÉÍÓÚÜ áéíóúü Çç", "AEIOUU aeiouu Cc"},
      {"Straße Æon œuvre", "Strasse AEon oeuvre"},
      {"Łódź Škoda", "Lodz Skoda"},
      {"tab\there\r\nline", "tab here  line"},
      {"‘uno’ “dos” – tres", "'uno' \"dos\" - tres"},
      {"北京 SA €5", " SA 5"},
      {std::string("bad\xff\xc3(byte"), "bad(byte"},
      {"", ""},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(gFunciones().NormalizarTexto(c.entrada), c.salida) << c.entrada;
  }
}

TEST(DiasDelMes, FebruaryFollowsTheYear) {
  const Funciones& f = gFunciones();
  EXPECT_EQ(f.DiasDelMes(1, 2023), 31);
  EXPECT_EQ(f.DiasDelMes(2, 2023), 28);
  EXPECT_EQ(f.DiasDelMes(2, 2024), 29);
  // Century years are leap years only when divisible by 400, so 1900 has 28 days in February and
  // 2000 has 29.
  EXPECT_EQ(f.DiasDelMes(2, 1900), 28);
  EXPECT_EQ(f.DiasDelMes(2, 2000), 29);
  EXPECT_EQ(f.DiasDelMes(4, 2024), 30);
  EXPECT_EQ(f.DiasDelMes(12, 2024), 31);
  // A month outside 1 to 12 raises an error instead of giving a number of days.
  EXPECT_THROW(f.DiasDelMes(0, 2024), basic::RuntimeError);
  EXPECT_THROW(f.DiasDelMes(13, 2024), basic::RuntimeError);
}

TEST(RestaurarFormulario, BringsAMinimisedWindowBack) {
  QWidget form;
  form.showMinimized();
  gFunciones().RestaurarFormulario(&form);
  EXPECT_FALSE(form.isMinimized());
}

}  // namespace
}  // namespace vexo2
