#pragma once
// Traces the program leaves in the database: the audit row of a document
// action (V_MV_CPTEACCIONES) and the error row of a failed save (AUX_ERR).
// Neither reports or shows anything: a trace that cannot be written never
// stops the caller.
#include <string>

namespace adodb {
class Errors;
}
namespace data {
class DB_Dll;
}

namespace app {

// The running program's executable name, without extension.
std::string NombreEjecutable();

// One audit row: who did what to which document, when, from where. The
// action is 'ER' with EsError, else 'A' with Alta, else 'M' with
// Modificacion, else 'B'. An empty IdComplemento becomes "0" (in the
// caller's variable too). Reservado is not used.
void RegistrarAccionComprobante(const std::string& TC, const std::string& IdComprobante,
                                std::string& IdComplemento, bool Alta, bool Modificacion,
                                bool Reservado, const std::string& UsuarioSistema,
                                const std::string& Cuenta, bool EsError);

// One AUX_ERR row for a failed statement. An empty Proceso is set to the
// executable name (the caller's variable too); the row carries Proceso, so a
// caller that names the program and its target ("utbovrix/SERVIDOR") can find
// that target's rows. Texts are cut to their columns so the row is never
// refused for its size.
void GrabarErrorAuxErr(const std::string& Sentencia, std::string& Proceso, long NumeroError,
                       const std::string& Descripcion);
// The same row written through `db` (the connection whose statement failed).
void GrabarErrorAuxErr(data::DB_Dll& db, const std::string& Sentencia, std::string& Proceso,
                       long NumeroError, const std::string& Descripcion);

// True when the first of `errores` tells that a wait for another program's
// lock (or for the command) ran out.
bool EsperaAgotada(const adodb::Errors& errores);

// The AUX_ERR row of a failed statement, written through `db` under the
// executable's name. After a wait that ran out (`esperaAgotada`) it is
// written only if the database is free at once: whoever waited once already
// is never kept waiting a second time for the row, which is then left out.
void GrabarFilaError(data::DB_Dll& db, const std::string& Sentencia, long NumeroError,
                     const std::string& Descripcion, bool esperaAgotada);

}  // namespace app
