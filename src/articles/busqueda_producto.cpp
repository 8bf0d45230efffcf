/*
 * Keeps one process-wide look-up function and forwards each call to it; with none installed,
 * pError and mensaje keep the values the caller passed in.
 */
#include "articles/busqueda_producto.h"

#include <utility>

namespace articles {

namespace {

// Built on first use, so it can be set during static initialisation.
BusquedaProducto& Instalada() {
  static BusquedaProducto busqueda;
  return busqueda;
}

}  // namespace

void SetBusquedaProducto(BusquedaProducto busqueda) { Instalada() = std::move(busqueda); }

void ObtenerDescMaestra2025(productinfo::FormularioArticulo& formulario, const std::string& codigo,
                            bool& pError, std::string& mensaje, bool llenarList) {
  if (const BusquedaProducto& busqueda = Instalada()) {
    busqueda(formulario, codigo, pError, mensaje, llenarList);
  }
}

}  // namespace articles
