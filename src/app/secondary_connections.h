#pragma once
// The secondary connections: the statistics database beside the main one and
// the maker's remote server.
#include <string>

namespace app {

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
