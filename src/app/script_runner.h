#pragma once
// Saving records: a list of statements run as one batch inside one
// transaction, the column/value pair of a typed value, and the explanation
// of an error raised while saving.
#include <string>
#include <vector>

#include "platform/basic/runtime_error.h"

namespace adodb {
class Recordset;
}
namespace data {
class DB_Dll;
}

namespace app {

// Runs the non-blank statements as one batch between "BEGIN TRANSACTION "
// and a separate "COMMIT TRANSACTION". On any failure (provider errors, or an
// error raised with none, as on a closed connection, or a refused commit) the
// batch is rolled back, an AUX_ERR row is written and HuboError is set; NumeroError receives
// the first native error number (0 when none). A duplicate key (2627) with
// ControlaClaveDuplicada, or a reference conflict (547) with
// ControlaReferencia, hands the provider's description back in MensajeError
// instead of showing it; any other failure message is shown when
// MostrarMensaje.
void GActualizarDatoScript(const std::vector<std::string>& Sentencias, bool& HuboError,
                           long& NumeroError, bool ControlaClaveDuplicada, bool ControlaReferencia,
                           std::string& ScriptEjecutado, std::string& MensajeError,
                           bool MostrarMensaje);

// The failure treatment of GActualizarDatoScript for a statement that failed
// inside a transaction the caller opened on `db` (BeginTrans): the provider's
// errors are read (without any, Error stands for them), the transaction is
// rolled back before anything is shown, so no box waits while it holds its
// locks, the AUX_ERR row is written through `db` and, with MostrarMensaje,
// the message is shown as GActualizarDatoScript shows it. Returns the first
// native error number (0 when none); MensajeError receives the message and
// the error collection is left empty.
long FalloEnTransaccion(data::DB_Dll& db, const std::string& Sentencia,
                        const basic::RuntimeError& Error, bool MostrarMensaje,
                        std::string& MensajeError);

// Adds the pair for column Campo (brackets removed, in the caller's variable
// too) with the typed Valor as the literal the column's type in Registros
// asks for.
void FormatearValorCampo(adodb::Recordset& Registros, std::string& Campo, const std::string& Valor,
                         bool Inicializar);

// Explains an error raised while saving. Returns the action for the caller:
// 4 repeat, 5 continue, 3 abandon (as answered in the error handler), 0 leave.
int TratarErrorActualizacion(const basic::RuntimeError& Error, const std::string& Campo);

}  // namespace app
