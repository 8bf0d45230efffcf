#pragma once
// The master-base look-up of a bar code: the suite's older article service
// (setting "WSArticulos") gives the description and the category, brand and
// unit descriptions, whose codes are found or created on the spot; the picture
// and the offers follow from the product look-up, which also fills the form
// when the master base does not know the code or cannot be reached.
#include <string>

#include "productinfo/formulario_articulo.h"

namespace productinfo {

inline constexpr const char* kNoExisteEnBaseMaestra =
    "Actualmente el codigo informado no existe en la base maestra";

// The master base's description of the code; "" when there is none. `pError`
// becomes True when the code is blank or unknown to the master base and False
// when the service is not configured, with the reason in `Mensaje`; otherwise
// both are left as they were. The master base and the product look-up after
// it are one road of requests (ProductInfoClient::Recorrido): when Esc, a
// window's close or the road's deadline ends it, the status label says so,
// no box is shown and nothing more is asked.
std::string ObtenerDescMaestra(FormularioArticulo& formulario, std::string& Codigo, bool& pError,
                               std::string& Mensaje);

}  // namespace productinfo
