#pragma once
// The product look-up by bar code (the product-information service, which
// also fills the form's list of offers) as the article form calls it. The
// product-information library installs the real one; until then, and in
// tests, the installed function is called, and without one nothing happens.
#include <functional>
#include <string>

namespace productinfo {
class FormularioArticulo;
}

namespace articles {

// (form, bar code, error flag by reference, message by reference, fill the
// offers list).
using BusquedaProducto =
    std::function<void(productinfo::FormularioArticulo& formulario, const std::string& codigo,
                       bool& pError, std::string& mensaje, bool llenarList)>;
// An empty function removes the installed one.
void SetBusquedaProducto(BusquedaProducto busqueda);

// ObtenerDescMaestra2025 through the installed function.
void ObtenerDescMaestra2025(productinfo::FormularioArticulo& formulario, const std::string& codigo,
                            bool& pError, std::string& mensaje, bool llenarList);

}  // namespace articles
