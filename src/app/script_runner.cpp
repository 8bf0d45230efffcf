#include "app/script_runner.h"

#include <algorithm>
#include <functional>

#include "app/audit_rows.h"
#include "app/error_handler.h"
#include "app/routines.h"
#include "data/campo_valor.h"
#include "data/db_dll.h"
#include "data/sql_text.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/field.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/funciones.h"

namespace app {

namespace {

constexpr const char* kCR = "\r";
constexpr const char* kCRLF = "\r\n";

constexpr const char* kConexionCerrada =
    "No se puede usar la conexión para realizar esta operación. Está cerrada o no es válida en "
    "este contexto.";

constexpr long kNativeClaveDuplicada = 2627;
constexpr long kNativeReferencia = 547;
constexpr long kNativeNuloNoPermitido = 515;
constexpr long kNativeConversion = 1010;

// One line of the failure message.
std::string LineaError(long numero, const std::string& descripcion) {
  return std::to_string(numero) + " : " + descripcion + kCRLF;
}

std::string TextoConversion(const std::string& campo) {
  return std::string("Verifique las siguientes opciones: ") + kCRLF + kCRLF +
         "1) Ha ingresado letras donde debe ingresar numeros" + kCRLF + kCRLF +
         "2) Debe ingresar una fecha y el formato es incorrecto" + kCRLF + kCRLF +
         "En el campo: " + campo;
}

std::string DescripcionError(const adodb::Error& error) {
  return "Descripcion del Error: " + std::to_string(error.NativeError()) + " - " +
         error.Description();
}

// Where the provider's own entries begin: the connection's notice of a
// rollback it could not make comes first, and is told after them (see
// data::ConTransaccionRetenida).
long PrimeraDelProveedor(const adodb::Errors& errores) {
  return errores.Count() > 1 && errores[0].Description() == adodb::kTextoTransaccionRetenida ? 1
                                                                                             : 0;
}

// The message of a failure: one line per provider error; with several the
// last one (the provider's closing notice) is left out.
std::string MensajeDeErrores(const adodb::Errors& errores) {
  std::string mensaje;
  const long desde = PrimeraDelProveedor(errores);
  const long cuantas = errores.Count() - desde;
  const long lineas = cuantas == 1 ? 1 : cuantas - 1;
  for (long i = desde; i < desde + lineas; ++i) {
    mensaje += LineaError(errores[i].NativeError(), errores[i].Description());
  }
  return mensaje;
}

long PrimerNativo(const adodb::Errors& errores) {
  return errores[PrimeraDelProveedor(errores)].NativeError();
}

void MostrarFallo(const std::string& mensaje) {
  ui::GetPrompts().MsgBox(mensaje, ui::kOkOnly + ui::kCritical, "Aviso al Operador!");
}

}  // namespace

long FalloEnTransaccion(data::DB_Dll& db, const std::string& Sentencia,
                        const basic::RuntimeError& Error, bool MostrarMensaje,
                        std::string& MensajeError) {
  adodb::Errors& errores = db.gCnn().Errors();
  long primero = 0;
  const bool agotada = data::EsEsperaAgotada(Error) || EsperaAgotada(errores);
  if (errores.Count() > 0) {
    primero = PrimerNativo(errores);
    MensajeError = MensajeDeErrores(errores);
  } else {
    primero = Error.Number();
    MensajeError = LineaError(primero, Error.Description());
  }
  errores.Clear();
  try {
    db.gCnn().RollbackTrans();
  } catch (const basic::RuntimeError&) {
    // A lost link has already undone the transaction on the server; a
    // rollback still owed is told with the message.
  }
  db.gCnn().Errors().Clear();
  // A rollback still owed is asked once more by the row, without a wait.
  GrabarFilaError(db, Sentencia, primero, MensajeError, agotada || db.gCnn().RollbackOwed());
  MensajeError = data::ConTransaccionRetenida(db.gCnn(), MensajeError);
  if (MostrarMensaje && !basic::Trim(MensajeError).empty()) MostrarFallo(MensajeError);
  return primero;
}

void GActualizarDatoScript(const std::vector<std::string>& Sentencias, bool& HuboError,
                           long& NumeroError, bool ControlaClaveDuplicada, bool ControlaReferencia,
                           std::string& ScriptEjecutado, std::string& MensajeError,
                           bool MostrarMensaje) {
  HuboError = false;
  std::string cuerpo;
  for (const std::string& sentencia : Sentencias) {
    if (!basic::Trim(sentencia).empty()) cuerpo += kCR + sentencia;
  }
  if (cuerpo.empty()) return;

  data::DB_Dll& db = data::gDB_Dll();
  std::string lote;
  long primero = 0;
  std::string mensaje;
  bool agotada = false;
  const std::vector<std::function<void()>> pasos = {
      [&] {
        lote = std::string("BEGIN TRANSACTION ") + kCR + kCR + cuerpo + kCR;
        ScriptEjecutado = lote;
      },
      [&] {
        // A batch that cannot run (closed connection) is a failure too,
        // though the provider leaves no entries for it.
        if (db.gCnn().State() == adodb::adStateClosed) return;
        std::string sql = lote;
        db.EjecutaConsultaSQL(sql);
      },
      [&] {
        if (db.gCnn().Errors().Count() == 0 && db.gCnn().State() == adodb::adStateClosed) {
          primero = basic::err::kNoConnection;
          mensaje = LineaError(primero, kConexionCerrada);
          MensajeError = mensaje;
          HuboError = true;
        }
      },
      [&] {
        adodb::Errors& errores = db.gCnn().Errors();
        if (HuboError || errores.Count() == 0) return;
        primero = PrimerNativo(errores);
        agotada = EsperaAgotada(errores);
        HuboError = true;
        mensaje = MensajeDeErrores(errores);
        MensajeError = mensaje;
        if ((ControlaClaveDuplicada && primero == kNativeClaveDuplicada) ||
            (ControlaReferencia && primero == kNativeReferencia)) {
          MensajeError = errores[0].Description();
          mensaje.clear();
        }
        errores.Clear();
      },
      [&] {
        if (!HuboError) {
          db.EjecutaConsultaSQL(std::string("COMMIT TRANSACTION"));
          // A refused commit (another program reading, a lock, a full disk)
          // has been rolled back by the connection: nothing was saved.
          adodb::Errors& errores = db.gCnn().Errors();
          if (errores.Count() == 0) return;
          primero = PrimerNativo(errores);
          agotada = EsperaAgotada(errores);
          HuboError = true;
          mensaje = MensajeDeErrores(errores);
          MensajeError = mensaje;
          errores.Clear();
        } else {
          db.EjecutaConsultaSQL(std::string("ROLLBACK TRANSACTION"));
        }
        // The row keeps the provider's text also when the caller words it.
        // A rollback still owed is asked once more by the row, without a
        // wait.
        GrabarFilaError(db, lote, primero, mensaje.empty() ? MensajeError : mensaje,
                        agotada || db.gCnn().RollbackOwed());
        if (db.gCnn().RollbackOwed()) {
          // Not undone: no caller's own wording (which would say it was).
          if (mensaje.empty()) mensaje = LineaError(primero, MensajeError);
          mensaje = data::ConTransaccionRetenida(db.gCnn(), mensaje);
          MensajeError = mensaje;
        }
        if (!basic::Trim(mensaje).empty() && MostrarMensaje) MostrarFallo(mensaje);
      },
      [&] { NumeroError = primero; },
  };
  basic::RunSteps(pasos, ReportarErrorEnPasos("GActualizarDatoScript"));
}

void FormatearValorCampo(adodb::Recordset& Registros, std::string& Campo, const std::string& Valor,
                         bool Inicializar) {
  Campo.erase(
      std::remove_if(Campo.begin(), Campo.end(), [](char c) { return c == '[' || c == ']'; }),
      Campo.end());
  if (basic::EqualsNoCase(NombreEjecutable(), "V_TA_TECNICOS") &&
      basic::EqualsNoCase(Campo, "RutaImagen")) {
    Campo = "Fotografia";
  }

  const adodb::Field& campo = Registros.Fields()[Campo];
  const long tipo = campo.Type();
  std::string valor = Valor;
  std::string clase(data::kTipoTexto);
  if (data::EsTipoTexto(tipo)) {
    if (basic::Trim(Valor).empty()) {
      valor = "Null";
    } else if (campo.DefinedSize() > 29) {
      valor = basic::Trim(Valor);
    } else {
      valor = vexo2::gFunciones().PrepararTexto(Valor, static_cast<int>(campo.DefinedSize()));
    }
  } else if (data::EsTipoNumerico(tipo) || data::EsTipoMoneda(tipo)) {
    clase = data::kTipoNumero;
  } else if (data::EsTipoLogico(tipo)) {
    std::string texto = Valor;
    valor = ValorLogico(texto, false) ? "1" : "0";
  } else if (data::EsTipoFecha(tipo)) {
    if (!basic::IsDate(Valor)) valor = "Null";
  }
  data::AgregarCampoValor(Campo, valor, clase, Inicializar);
}

int TratarErrorActualizacion(const basic::RuntimeError& Error, const std::string& Campo) {
  // Shown while the connection keeps a transaction nothing could undo, a
  // box says so after its own text.
  const auto caja = [](const std::string& texto, const char* titulo) {
    ui::GetPrompts().MsgBox(data::ConTransaccionRetenida(data::gDB_Dll().gCnn(), texto),
                            ui::kOkOnly + ui::kCritical, titulo);
  };
  if (Error.Number() == basic::err::kWrongValueType) {
    caja(TextoConversion(Campo), "Error en conversion de datos");
    return 0;
  }
  adodb::Errors& errores = data::gDB_Dll().gCnn().Errors();
  const long primero = errores.Count() > 0 ? errores[0].NativeError() : 0;
  if (errores.Count() > 0 && primero == kNativeConversion) {
    caja(TextoConversion(Campo), "Error en conversion de datos ");
    errores.Clear();
    return 0;
  }
  if (errores.Count() > 0 && primero == kNativeNuloNoPermitido) {
    caja(DescripcionError(errores[0]), "Error en conversion de datos - NULOS NO PERMITIDO");
    return 0;
  }
  if (errores.Count() > 0 && primero == kNativeClaveDuplicada) {
    caja(DescripcionError(errores[0]) + kCRLF + kCRLF +
             "La grabacion se ha cancelado... Cambie el campo principal e intente "
             "grabar nuevamente",
         "Clave Duplicada");
    errores.Clear();
    return 0;
  }
  const int respuesta = ReportarError(Error, kBotonesReportarError, "Actualizar Datos");
  if (respuesta == ui::kAnswerRetry || respuesta == ui::kAnswerIgnore ||
      respuesta == ui::kAnswerAbort) {
    return respuesta;
  }
  return 0;
}

}  // namespace app
