#pragma once
// Program-wide values of the application frame: the log-in context that
// start-up takes from the command line and the INI file, the company
// settings loaded from the settings table, and the values of the secondary
// connections. They are set once at start-up and read everywhere afterwards.
//
// The user, password and confidentiality values that the data layer reads
// live in data/context.h (gUsuarioActual, gClaveUsuario, gConfidencialidad).
#include <cstdint>
#include <string>

#include "platform/basic/currency.h"

namespace app {

// Log-in context (start-up).
inline std::string gCaja;                // "@Caja", "1" when absent
inline std::string gUNegocio;            // the user's business unit code ("   1" by default)
inline std::string gMenu;                // "@Menu"
inline std::string gParametroAdicional;  // "@ParametroAdicional"
inline std::string gSeccionIni;          // the workstation's section of Dorvial.INI, at most 50
inline double gFlatToolbars = 0;         // key "FlatToolbars" of the workstation section

// Command time-out in seconds that start-up applies to the main connection.
inline int16_t gTimeOut = 90;
// Seconds a statement waits for a lock another program holds on the embedded
// database before it gives the lock message: the statistics key
// "TimeOutBloqueo" when it holds a number above 0, else 5.
inline int16_t gTimeOutBloqueo = 5;

// Name of the settings table on the main connection.
inline std::string gTablaConfiguracion;

// Company settings loaded at start-up.
inline std::string gRutaDocTareas;
inline bool gMostrarStockEnConsultas = false;
inline bool gExigeClaveConsultaLike = false;
inline bool gUsaConsultaLike = false;
inline bool gUsaMultilesMonedas = false;
inline bool gUsaFacturaProforma = false;
inline bool gUsaCCosto = false;
inline bool gUsaStockUdKg = false;
inline bool gRazonSocialPorUneg = false;
inline bool gValidaCodigoBarra = false;
inline bool gModuloOrdenDeTrabajo = false;
inline bool gVModificaCPrecio = false;
inline bool gCModificaCPrecio = false;
inline bool gMaderera = false;
inline bool gPideClaveStockNeg = false;
inline bool gPideClaveMarkUpBase = false;
inline bool gPideClaveLimiteCredito = false;
inline bool gBloqueoActivo = false;
inline bool gUtilizarFechaDia = false;
inline bool gAsignaLoteIng = false;
inline bool gAsignaLoteIngOP = false;

inline std::string gTituloClientes;
inline std::string gTituloProveedores;
inline std::string gCantidadDecimales;  // text: the configured decimals of amounts
inline std::string gUnidadMedidaM3;
inline std::string gUnidadMedidaBL;
inline std::string gUnidadMedidaKG;
// The weighed-item bar-code mask and the decimals of the amounts and
// quantities it carries. Nothing sets them: the article look-up decodes
// weighed items only when they are given.
inline std::string gMascaraBalanza;
inline std::string gDecimalesBalanza;
inline std::string gMadTiras;
inline std::string gMadP2;
inline std::string gMadML;
inline std::string gMadM2;
inline std::string gMadHojas;
inline std::string gMadMLP2;
inline std::string gMadM2P2;
inline std::string gMadMLM2;
inline std::string gCuentaCtroDist;
inline std::string gTopDefault;

inline int16_t gPeriodo = 0;
inline int16_t gCondIvaEmpresa = 0;

// Colours: red, green and blue bytes from the low byte up.
inline int32_t gColorFondo = 0;
inline int32_t gColorLetra = 0;

inline basic::Currency gMaxDto;
inline basic::Currency gMaxDtoProforma;

inline std::string gClasePUsa;     // the user's price classes, commas removed
inline std::string gCondIvaTexto;  // the company's VAT condition as found

// The remote server of the last successful connection made from the settings.
inline std::string gServidorRemoto;
inline std::string gBaseRemota;
inline std::string gUsuarioRemoto;
inline std::string gClaveRemota;

}  // namespace app
