#pragma once
// The company settings that start-up copies from the settings table into the
// program-wide values of globals.h, the named user's business unit and price
// classes, and the company's fiscal data and VAT condition.
#include <string>

namespace app {

// Loads every company value; `carpeta` is the program folder (with its
// trailing separator). Passes over every failing step.
void CargarConfiguracion(const std::string& carpeta);

// The fiscal data of business unit `uNegocio`, with the company-wide settings
// where the unit gives none. Also sets gCondIvaTexto and gCondIvaEmpresa.
// Errors reach the caller.
void ObtenerDatosEmpresa(const std::string& uNegocio, std::string& razonSocial, std::string& cuit,
                         std::string& inicioActividades, std::string& ingresosBrutos,
                         std::string& condicionIva, std::string& pdv, std::string& domicilio);

// True when `alicuota` is one of the company's VAT rates (PIVA, PIVAREC,
// PIVADIF, PIVADIF1, PIVADIF2). Errors reach the caller.
bool EsAlicuotaIvaValida(float alicuota);

}  // namespace app
