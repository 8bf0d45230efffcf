#pragma once
// The replication's own connection and what it asks of a target database:
// the columns of a table, and the switch of the connection to another
// company's database. The main connection is never touched.
#include <string>

namespace data {
class DB_Dll;
}

namespace groups {

// Seconds an open of a target may take before it is given up (ADO's default).
inline constexpr long kTiempoConexionDestino = 15;

// The replication's data-access object, created on first use and kept; every
// replicated write goes through it.
data::DB_Dll& gDB_Grupo();

// The columns of `NombreTabla` as `Conexion`'s database knows them, in schema
// order, joined by "," (each in brackets with `ConCorchetes`), leaving out the
// excluded names (any case; an empty one excludes nothing). `TiposCampos`
// receives their ADO type codes the same way. A table the database lacks
// gives "" and "". Errors are reported as "VerificaCampos": Retry repeats,
// Ignore goes on, anything else returns "".
std::string VerificaCampos(const std::string& NombreTabla, data::DB_Dll& Conexion,
                           const std::string& ExcluirCampo1, const std::string& ExcluirCampo2,
                           const std::string& ExcluirCampo3, const std::string& ExcluirCampo4,
                           bool ConCorchetes, std::string& TiposCampos,
                           const std::string& ExcluirCampo5 = "");

// Opens gDB_Grupo on a target: empty arguments are filled (and written back)
// from GRP_Server, GRP_Base and GRP_User; a port after ":" is dropped; the
// database name is the login's user and password. Connection errors are
// shown by the data-access object; gDB_Grupo().gOpenFlag tells the outcome.
void ConectarEmpresaGrupo(std::string& Servidor, std::string& BaseDatos, std::string& UsuarioGrupo);

}  // namespace groups
