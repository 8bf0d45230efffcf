#pragma once
// The secondary connections: the statistics database beside the main one and
// the maker's remote server.
#include <string>

namespace app {

// The fixed accounts of the secondary connections. Other programs of the
// suite connect with the same values, so they stay exactly as they are.
namespace cuentas_fijas {
// The statistics database, on the main server.
inline constexpr const char* kBaseEstadisticas = "KDEstadisticas";
inline constexpr const char* kUsuarioEstadisticas = "KDEstadisticas";
inline constexpr const char* kClaveEstadisticas = "QZ_HISTORIALVEN";
// The maker's remote server: defaults stored in the statistics settings when
// the keys are blank. The plant sets its real hosts in grServer and
// grServer1; until then the defaults name hosts that never resolve, so the
// fixed account is never offered to a machine nobody chose and an absent
// server fails at once, as an unreachable one does.
inline constexpr const char* kServidorRemoto = "remoto1.kalder.invalid";
inline constexpr const char* kServidorRemotoSecundario = "remoto2.kalder.invalid";
inline constexpr const char* kBaseRemota = "KDREMOTO";
inline constexpr const char* kUsuarioRemoto = "KDREMOTO";
inline constexpr const char* kClaveRemota = "REPORTEVENTA";
}  // namespace cuentas_fijas

// Opens data::gDB_Estadisticas on the main server and sets gTimeOut from its
// "TimeOut" key (90 by default). Passes over every failing step.
void AbrirBaseEstadisticas();

// Opens data::gDB_Remota, from the arguments when `servidor` is not empty
// (recording the point of sale's state in V_TA_TPV when `codigoTerminal` is
// given), else from the statistics settings (primary, then secondary set).
// True when the remote connection is open. The last argument is not used.
bool ConectarBaseRemota(std::string& servidor, std::string& baseDatos, std::string& usuario,
                        std::string& claveUsuario, const std::string& codigoTerminal = "",
                        const std::string& puerto = "", bool sinUso = false);

}  // namespace app
