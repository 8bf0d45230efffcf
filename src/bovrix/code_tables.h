#pragma once
// The codes the government meat system expects for species, carcass
// classification, cut and bruises, and the display names of the destination
// codes. Pure functions of text: every input is trimmed first and compared
// without regard to case.
#include <optional>
#include <string>
#include <string_view>

namespace bovrix {

// Species letter (the article group of the row) to species code: "P" 3,
// "B" 1, "O" 2, anything else 1.
std::string ObtenerCodigoEspecieBovrix(std::string_view especie);

// Category, teeth count (text) and species letter to the classification
// code; empty when no row of the table applies.
std::string ObtenerCodigoClasificacionBovrix(std::string_view categoria, std::string_view dientes,
                                             std::string_view especie);

// Species letter to cut code: "O" 32, anything else 2.
std::string ObtenerCodigoDespieceBovrix(std::string_view especie);

// Destination code to its display name; "** SIN DESTINO **" for any other.
std::string NombreCodigoDestinoBovrix(std::string_view codigoEnvio);

// Bruises text to its code ("0", "1-0-0", ... "1-2-3"); nullopt when the
// number taken from the text is not a value of the table.
std::optional<std::string> CodigoContusionesBovrix(std::string_view contusiones);

}  // namespace bovrix
