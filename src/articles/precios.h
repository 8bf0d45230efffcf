#pragma once
// The three linked amounts of the article form: cost, utility percentage and
// sale price, with or without VAT. Given the column of the field that
// changed, the price is computed from cost and utility, or the utility from
// price and cost. No widgets: the form reads its fields into DatosPrecio and
// writes back what ResultadoPrecio holds.
#include <functional>
#include <optional>
#include <string>

#include "platform/basic/currency.h"

namespace articles {

struct DatosPrecio {
  // The texts of the fields bound to "Costo", "Precio", "TasaIva", "UTL_P1".
  std::string costo;
  std::string precio;
  std::string tasaIva;
  std::string utilidad;
  // The setting "PIVA", read only when the VAT field reads 0.
  std::function<std::string()> piva;
  bool exento = false;  // the "Exento" check box is ticked
  bool flagClase2ConIva = false;
  bool flagMaestroConIva = false;
};

// What a recalculation writes; an unset member is left as it was.
struct ResultadoPrecio {
  std::optional<std::string> textoPrecio;  // into the "Precio" field
  std::optional<basic::Currency> precioActual;
  std::optional<std::string> textoUtilidad;  // into the "UTL_P1" field
  std::optional<basic::Currency> utilidadActual;
};

// `campo` is the column of the field that changed (any letter case); "UTL_P1"
// becomes "Precio" in place. With `desdeCosto`, or for "Costo", the price is
// computed from cost and utility (nothing when the utility is not above 0);
// for "Precio", the utility from price and cost. Prices are written with the
// configured decimals (FmtMoneda with -1). A computation that overflows
// writes nothing; a cost of 0 gives the utility 0.
ResultadoPrecio RecalcularPrecios(std::string& campo, bool desdeCosto, const DatosPrecio& datos);

}  // namespace articles
