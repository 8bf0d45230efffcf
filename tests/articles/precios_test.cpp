// Cost, utility and price: the price from cost and utility, the utility from
// price and cost, with VAT where it applies, in the plant's comma profile.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/globals.h"
#include "articles/precios.h"

namespace articles {
namespace {

// An empty optional means the recalculation leaves that target alone. It prints as "(igual)", so a
// row can tell an untouched value from a written 0.
std::string Mostrar(const std::optional<std::string>& s) { return s ? *s : "(igual)"; }
// The invariant text has a decimal point and no trailing zeros: 157.3 here, beside the comma text
// 157,30 of the same price.
std::string Mostrar(const std::optional<basic::Currency>& c) {
  return c ? c->ToInvariantString() : "(igual)";
}

struct Caso {
  const char* nombre;
  const char* campo;
  // True makes the price come from the cost even when the field is "Precio": the "no flag" row
  // gets 130,00, not a utility.
  bool desdeCosto;
  DatosPrecio datos;
  const char* textoPrecio;
  const char* precioActual;
  const char* textoUtilidad;
  const char* utilidadActual;
};

DatosPrecio D(const char* costo, const char* precio, const char* tasa, const char* utilidad,
              bool maestro, bool exento = false, bool clase2 = false, const char* piva = "21") {
  DatosPrecio d;
  d.costo = costo;
  d.precio = precio;
  d.tasaIva = tasa;
  d.utilidad = utilidad;
  // The lambda keeps the pointer, not the text, so `piva` has to outlive the returned data; the
  // rows pass string literals, which do.
  d.piva = [piva] { return std::string(piva); };
  d.exento = exento;
  d.flagMaestroConIva = maestro;
  d.flagClase2ConIva = clase2;
  return d;
}

TEST(RecalcularPrecios, TheEdgeCases) {
  app::gCantidadDecimales = "2";
  // With VAT, 100 * 1.30 * 1.21 = 157.30; back again, 157.30 / 1.21 = 130, a utility of 30.
  // Halves: 0.0003 * 1.5 = 0.00045 must give 0.0005, while 12.345 over a cost of 100 must give
  // 12.34, not 12.35. A price of 90 on a cost of 100 shows 0 but keeps -10 as the value.
  const Caso casos[] = {
      {"price from cost with VAT", "Costo", false, D("100", "", "21", "30", true), "157,30",
       "157.3", "(igual)", "(igual)"},
      {"exempt: no VAT", "Costo", false, D("100", "", "21", "30", true, true), "130,00", "130",
       "(igual)", "(igual)"},
      {"no flag: no VAT", "Precio", true, D("100", "", "21", "30", false), "130,00", "130",
       "(igual)", "(igual)"},
      {"utility 0 writes nothing", "Costo", false, D("100", "99", "21", "0", true), "(igual)",
       "(igual)", "(igual)", "(igual)"},
      {"negative utility writes nothing", "Costo", false, D("100", "99", "21", "-5", true),
       "(igual)", "(igual)", "(igual)", "(igual)"},
      {"utility from price with VAT", "Precio", false, D("100", "157,30", "21", "", true),
       "(igual)", "(igual)", "30", "30"},
      {"Utl_P1 is Precio", "utl_p1", false, D("100", "157,30", "21", "99", true), "(igual)",
       "(igual)", "30", "30"},
      {"price below cost shows 0", "Precio", false, D("100", "90", "21", "", false), "(igual)",
       "(igual)", "0", "-10"},
      {"price equal to cost shows 0", "Precio", false, D("100", "100", "21", "", false), "(igual)",
       "(igual)", "0", "0"},
      {"cost 0 gives utility 0", "Precio", false, D("0", "50", "21", "", false), "(igual)",
       "(igual)", "0", "0"},
      {"VAT field 0 takes PIVA", "Costo", false, D("100", "", "0", "30", true), "157,30", "157.3",
       "(igual)", "(igual)"},
      {"a 2 as sixth character brings the class 2 flag", "Costo2", true,
       D("100", "", "21", "30", false, false, true), "157,30", "157.3", "(igual)", "(igual)"},
      {"class 2 flag ignored for Costo", "Costo", false,
       D("100", "", "21", "30", false, false, true), "130,00", "130", "(igual)", "(igual)"},
      {"half at the fourth decimal", "Costo", false,
       D("0,0003", "", "0", "50", false, false, false, "0"), "0,00", "0.0005", "(igual)",
       "(igual)"},
      {"half at the configured decimal", "Precio", false, D("100", "112,345", "0", "", false),
       "(igual)", "(igual)", "12,34", "12.34"},
      {"another field writes nothing", "Descripcion", false, D("100", "157,30", "21", "30", true),
       "(igual)", "(igual)", "(igual)", "(igual)"},
      {"an overflow leaves the price", "Costo", false, D("900000000000000", "", "21", "500", true),
       "(igual)", "(igual)", "(igual)", "(igual)"},
  };
  for (const Caso& c : casos) {
    // A fresh copy for each row, since the call takes the name by reference and may rewrite it.
    std::string campo = c.campo;
    const ResultadoPrecio r = RecalcularPrecios(campo, c.desdeCosto, c.datos);
    EXPECT_EQ(Mostrar(r.textoPrecio), c.textoPrecio) << c.nombre;
    EXPECT_EQ(Mostrar(r.precioActual), c.precioActual) << c.nombre;
    EXPECT_EQ(Mostrar(r.textoUtilidad), c.textoUtilidad) << c.nombre;
    EXPECT_EQ(Mostrar(r.utilidadActual), c.utilidadActual) << c.nombre;
  }
  // Upper case here, lower case in the table: the alias matches either way, and the caller's own
  // string becomes "Precio".
  std::string campo = "UTL_P1";
  RecalcularPrecios(campo, false, D("1", "2", "0", "", false));
  EXPECT_EQ(campo, "Precio");
  // The setting is program-wide: left at "2", it would carry over into tests that run later in the
  // same process.
  app::gCantidadDecimales.clear();
}

}  // namespace
}  // namespace articles
