#include "articles/precios.h"

#include "app/routines.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"
#include "platform/basic/variant.h"
#include "platform/vexo2/funciones.h"

namespace articles {

namespace {

using basic::Currency;

// An amount as the system writes it for the user: regional decimal
// separator, no grouping, no trailing zeros.
std::string Texto(Currency c) { return basic::Variant(c).ToString(); }

Currency Moneda(const std::string& texto) { return vexo2::gFunciones().ConvertirAMoneda(texto); }

// Runs `paso`; a failure (overflow, a text beyond the range of an amount)
// is passed over: false.
template <class F>
bool Intentar(F&& paso) {
  try {
    paso();
    return true;
  } catch (const basic::RuntimeError&) {
    return false;
  }
}

}  // namespace

ResultadoPrecio RecalcularPrecios(std::string& campo, bool desdeCosto, const DatosPrecio& datos) {
  ResultadoPrecio r;
  if (basic::EqualsNoCase(campo, "UTL_P1")) campo = "Precio";

  Currency costo;
  Currency precio;
  Currency tasa;
  Intentar([&] { costo = Moneda(datos.costo); });
  Intentar([&] { precio = Moneda(datos.precio); });
  Intentar([&] {
    tasa = Moneda(datos.tasaIva);
    if (tasa == Currency() && datos.piva) tasa = Moneda(datos.piva());
  });

  const bool clase2 = campo.size() >= 6 && campo[5] == '2' && datos.flagClase2ConIva;
  const bool aplicaIva = (clase2 || datos.flagMaestroConIva) && !datos.exento;
  const double factorIva = tasa.ToDouble() / 100 + 1;

  if (desdeCosto || basic::EqualsNoCase(campo, "Costo")) {
    Currency utilidad;
    if (!Intentar([&] { utilidad = Moneda(datos.utilidad); }) || utilidad <= Currency()) return r;
    // A step that overflows leaves the price field as it was.
    Intentar([&] {
      const Currency neto = costo + Currency::FromDouble((utilidad * costo).ToDouble() / 100);
      const Currency nuevo = aplicaIva ? Currency::FromDouble(factorIva * neto.ToDouble()) : neto;
      r.textoPrecio = app::FmtMoneda(Texto(nuevo), -1, false);
      r.precioActual = nuevo;
    });
    return r;
  }
  if (!basic::EqualsNoCase(campo, "Precio")) return r;

  Currency neto;
  if (!Intentar([&] {
        neto = aplicaIva ? Currency::FromDouble(precio.ToDouble() / factorIva) : precio;
      })) {
    return r;
  }
  Currency utilidad;
  // A cost of 0 divides by zero: the utility stays 0.
  Intentar([&] {
    utilidad = Currency::FromDouble(
        (neto * Currency::FromInteger(100)).ToDouble() / costo.ToDouble() - 100);
  });
  Intentar([&] { utilidad = Moneda(app::FmtMoneda(Texto(utilidad), -1, false)); });
  r.utilidadActual = utilidad;
  r.textoUtilidad = costo >= neto ? std::string("0") : Texto(utilidad);
  return r;
}

}  // namespace articles
