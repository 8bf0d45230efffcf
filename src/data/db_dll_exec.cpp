// DB_Dll: running statements, opening and closing recordsets, the
// lost-connection routine and the error dialog with its log.

#include "data/context.h"
#include "data/db_dll.h"
#include "data/kderr_log.h"
#include "data/sinonimos.h"
#include "data/sql_text.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/engine.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/paths.h"
#include "platform/basic/seams.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/ui/prompts.h"

namespace data {

namespace {

using basic::RuntimeError;

// Runs SQL statements and opens recordsets as lists of steps handed to basic::RunSteps, whose
// handler turns a failure into an answer: Retry to try again, 0 to give up, or the button the
// operator pressed. A lost link goes through RutinaConexionPerdida, but not while the connection
// is inside a transaction. Recordset failures that are to be reported end in TratamientoErrores,
// which shows the dialog, writes the log and passes the answer to RespuestaEnGrabacion. While a
// GrabacionEnCurso is registered, an answer other than Retry becomes a GrabacionInterrumpida
// exception. Failed statements mostly stay silent, so their callers have to look at the
// connection's errors.
const char* const kCRLF = "\r\n";

// The marker "@Admin_" is removed, or the restricted synonyms applied, as a
// statement is run.
// Quoted text keeps the marker: it is data, not a table name.
std::string QuitaMarcaAdmin(const std::string& sql) { return QuitarMarcaAdmin(sql); }

// The statement with its quoted literals and comments blanked out: what is
// left is what the server reads as words.
std::string SinLiterales(const std::string& sql) {
  // A quoted token leaves one space instead of nothing, so the words on both sides of it do not
  // run together into a new one.
  std::string out;
  for (const SqlToken& t : TokenizarSql(sql)) {
    out += t.kind == SqlToken::Kind::Quoted || t.kind == SqlToken::Kind::Space
               ? std::string_view(" ")
               : t.text;
  }
  return out;
}

}  // namespace

// A wait that ran out is known by its number or, failing that, by the locked-database text inside
// the description. The text search is exact, capitals included, so the wording raised and the
// constant must stay the same.
bool EsEsperaAgotada(const basic::RuntimeError& error) {
  return error.Number() == basic::err::kTimeout ||
         error.Description().find(adodb::kTextoBaseBloqueada) != std::string::npos;
}

std::string ConTransaccionRetenida(const adodb::Connection& cnn, const std::string& mensaje) {
  // With no rollback owed the message goes back untouched. A message that already carries the
  // notice does too, so passing one through here twice does not repeat it.
  if (!cnn.RollbackOwed() || mensaje.find(adodb::kTextoTransaccionRetenida) != std::string::npos)
    return mensaje;
  // Keeps one blank line before the notice: a message ending in a newline needs one more line
  // break, other text needs two. An empty message takes the short form.
  const bool enLinea = mensaje.empty() || mensaje.back() == '\n';
  return mensaje + (enLinea ? "\r\n" : "\r\n\r\n") + adodb::kTextoTransaccionRetenida;
}

// Notes how many failures the connection has counted so far and registers itself in the DB_Dll.
// The previous registration is kept in anterior_, so recordings can be nested; both the DB_Dll and
// its connection must exist beforehand.
GrabacionEnCurso::GrabacionEnCurso(DB_Dll& db)
    : db_(db), anterior_(db.grabacion_), desde_(db.gCnn().FailureCount()) {
  db_.grabacion_ = this;
}

// Puts the enclosing recording back, or null for the outermost. This holds only if nested objects
// end in reverse order of their creation, as local variables do.
GrabacionEnCurso::~GrabacionEnCurso() { db_.grabacion_ = anterior_; }

// Compares the connection's failure count with the mark in desde_. If the mark was 4 and the count
// is now 6, the result is the last failure, not the first one after the mark; equal counts give
// nullopt.
std::optional<basic::RuntimeError> GrabacionEnCurso::Fallo() const {
  const adodb::Connection& cnn = db_.gCnn();
  if (cnn.FailureCount() == desde_) return std::nullopt;
  return cnn.LastFailure();
}

// Moves the mark up to the present count, so Fallo reports only what fails from here on.
void GrabacionEnCurso::Olvidar() { desde_ = db_.gCnn().FailureCount(); }

// Outside a recording the answer passes through unchanged. Inside one, Retry first forgets the
// failures counted so far, because the repeated attempt would otherwise still be seen as failed by
// Fallo. Abort, Ignore and other answers throw, so callers must not expect control back from here.
int DB_Dll::RespuestaEnGrabacion(const basic::RuntimeError& error, int respuesta) {
  if (grabacion_ == nullptr) return respuesta;
  if (respuesta == basic::kAnswerRetry) {
    grabacion_->Olvidar();
    return respuesta;
  }
  throw GrabacionInterrumpida{error};
}

std::string DB_Dll::DepuraSentenciaSQL(std::string& Sentencia) {
  // Only words of the statement count: a value that reads like an option or
  // a guard is data.
  const std::string palabras = SinLiterales(Sentencia);
  // A match empties the caller's own string as well as the result, so the statement is lost to the
  // caller. A literal such as 'SET NOCOUNT' does not match, since SinLiterales has taken it out of
  // palabras.
  if (ContieneTexto(palabras, "SET NOCOUNT") || ContieneTexto(palabras, "IF NOT EXIST")) {
    Sentencia.clear();
    return "";
  }
  return Sentencia;
}

void DB_Dll::PreguntaConexionPerdida() {
  // The names shown are those of the shared gDB_Dll() instance, whichever instance asks. An answer
  // other than Yes, including a closed box, ends the program here.
  DB_Dll& principal = gDB_Dll();
  const std::string texto = std::string(kCRLF) + kCRLF + kCRLF +
                            "Se perdio la conexion con la base de datos " + principal.gDBName +
                            kCRLF + " Servidor " + principal.gServidor + kCRLF + kCRLF +
                            "Elija SI para reintentar conectarse" + kCRLF +
                            "Elija NO para cerrar la aplicacion" + kCRLF + kCRLF + kCRLF;
  const int respuesta =
      ui::GetPrompts().MsgBox(texto, ui::kYesNo + ui::kCritical, "AVISO AL OPERADOR");
  if (respuesta != ui::kAnswerYes) basic::EndProgram(0);
}

// Returns true when the caller may repeat its work. The counter belongs to the caller and lives
// through its repeats: starting at 0, immediate reconnections give 1 and 2 (true), then 3 (false),
// which stops an endless cycle. If the first attempt fails, the loop makes three more silent ones
// before the operator is asked, and a success inside the loop returns true whatever the counter
// says.
bool DB_Dll::RutinaConexionPerdida(int& contador) {
  ReintentaConectar();
  if (gOpenFlag) {
    ++contador;
    return contador < 3;
  }
  for (;;) {
    ReintentaConectar();
    if (gOpenFlag) return true;
    ++contador;
    if (contador < 3) continue;
    // Yes tries again at once; every further failure asks again.
    PreguntaConexionPerdida();
  }
}

// The statement is rewritten in place, so SentenciaSQL holds the text as it was run.
// RecordsAffected and LRCS may be null. A failure does not throw for the cases handled below; the
// call simply returns.
void DB_Dll::Ejecuta(std::string& SentenciaSQL, long* RecordsAffected,
                     std::shared_ptr<adodb::Recordset>* LRCS, bool remota) {
  int contador = 0;
  const std::vector<std::function<void()>> pasos = {
      [&] {
        if (!ContieneTexto(SentenciaSQL, "CREATE") || !ContieneTexto(SentenciaSQL, "DROP")) {
          SentenciaSQL = QuitaMarcaAdmin(SentenciaSQL);
        } else if (!ContieneTexto(SentenciaSQL, "DELETE")) {
          SentenciaSQL = ContieneTexto(SentenciaSQL, "@ADMIN_") ? QuitaMarcaAdmin(SentenciaSQL)
                                                                : SS_TSinonimos(SentenciaSQL);
        } else if (ContieneTexto(SentenciaSQL, "@ADMIN_")) {
          SentenciaSQL = QuitaMarcaAdmin(SentenciaSQL);
        }
      },
      [&] {
        adodb::Connection& cnn = gCnn();
        // Afterwards the collection describes this statement only.
        cnn.Errors().Clear();
        // The Oracle path runs the text as a script and leaves LRCS untouched, so a caller
        // expecting rows gets none from it. The return leaves only this step.
        if (EsProveedorOracle(cnn.ConnectionString())) {
          long afectados = 0;
          EjecutaScriptSQL(SentenciaSQL, afectados);
          if (RecordsAffected) *RecordsAffected = afectados;
          return;
        }
        std::shared_ptr<adodb::Recordset> filas =
            cnn.Execute(SentenciaSQL, RecordsAffected, adodb::adOptionUnspecified);
        if (LRCS) *LRCS = std::move(filas);
      },
      [&] {
        // A truncation warning of a statement that went through is dropped.
        adodb::Errors& errores = gCnn().Errors();
        // Looks at the first error alone and only when there are one or two. With three or more,
        // or with TRANS in the text, the list is kept whole for the caller.
        if (errores.Count() >= 1 && errores.Count() <= 2 && !ContieneTexto(SentenciaSQL, "TRANS") &&
            errores[0].NativeError() == kNativeTruncation) {
          errores.Clear();
        }
      },
  };

  basic::RunSteps(pasos, [&](const RuntimeError& e, size_t) -> int {
    const bool transaccion = ContieneTexto(SentenciaSQL, "TRANS");
    // Remote statements are not repeated and do not reconnect. Four error numbers and statements
    // containing TRANS stay silent, other failures show a message, and in both cases the call ends
    // with 0.
    if (remota) {
      const long n = e.Number();
      if (n != basic::err::kUnspecified && n != basic::err::kCommandError &&
          n != basic::err::kNoSuchTable && n != basic::err::kIntegrityViolation && !transaccion) {
        ui::GetPrompts().MsgBox(e.Description(), ui::kCritical, "Aviso al operador!!!");
      }
      return 0;
    }
    const adodb::Errors& errores = gCnn().Errors();
    // Inside a transaction a lost link is never answered by reconnecting and
    // running the statement again: it would run outside the transaction,
    // which the server has undone; the transaction fails as a whole.
    if (errores.Count() > 0 && !transaccion && !gCnn().InTransaction() &&
        errores[0].NativeError() == kNativeLinkLost) {
      return RutinaConexionPerdida(contador) ? basic::kAnswerRetry : 0;
    }
    // Any other failure ends the call silently; the errors stay for the caller.
    return 0;
  });
}

void DB_Dll::EjecutaConsultaSQL(std::string& SentenciaSQL, long* RecordsAffected,
                                std::shared_ptr<adodb::Recordset>* LRCS) {
  Ejecuta(SentenciaSQL, RecordsAffected, LRCS, false);
}

void DB_Dll::EjecutaConsultaSQL(const std::string& SentenciaSQL, long* RecordsAffected,
                                std::shared_ptr<adodb::Recordset>* LRCS) {
  // Ejecuta rewrites its argument, so a constant statement is run from a copy and the caller does
  // not see the rewritten text.
  std::string sentencia = SentenciaSQL;
  Ejecuta(sentencia, RecordsAffected, LRCS, false);
}

void DB_Dll::EjecutaConsultaRSQL(std::string& SentenciaSQL, long* RecordsAffected,
                                 std::shared_ptr<adodb::Recordset>* LRCS) {
  Ejecuta(SentenciaSQL, RecordsAffected, LRCS, true);
}

void DB_Dll::EjecutaConsultaRSQL(const std::string& SentenciaSQL, long* RecordsAffected,
                                 std::shared_ptr<adodb::Recordset>* LRCS) {
  std::string sentencia = SentenciaSQL;
  Ejecuta(sentencia, RecordsAffected, LRCS, true);
}

// Begins a serializable transaction and puts the connection's former level back at once, since the
// level matters when the transaction begins. It is restored before a failure is passed on too;
// otherwise later transactions would stay serializable.
void DB_Dll::IniciarTransaccionExclusiva() {
  adodb::Connection& cnn = gCnn();
  const long nivel = cnn.IsolationLevel();
  cnn.SetIsolationLevel(adodb::adXactSerializable);
  try {
    cnn.BeginTrans();
  } catch (...) {
    cnn.SetIsolationLevel(nivel);
    throw;
  }
  cnn.SetIsolationLevel(nivel);
}

// On sqlite, begins an exclusive transaction and undoes it without writing, so the call returns
// once the write turn could be had. Inside a transaction it does nothing, because sqlite does not
// nest them. A failing BeginTrans reaches the caller.
void DB_Dll::EsperarEscritura() {
  adodb::Connection& cnn = gCnn();
  if (cnn.EngineName() != "sqlite" || cnn.InTransaction()) return;
  IniciarTransaccionExclusiva();
  cnn.RollbackTrans();
}

void DB_Dll::AbrirRecordset(std::string& SentenciaSQL, adodb::Recordset& LRCS,
                            adodb::Connection* Conexionactiva, long CursorType, long LockType,
                            long Options, bool ConvOracle) {
  AbreRecordset(SentenciaSQL, LRCS, Conexionactiva, CursorType, LockType, Options, ConvOracle,
                true);
}

void DB_Dll::AbrirRecordset(const std::string& SentenciaSQL, adodb::Recordset& LRCS,
                            adodb::Connection* Conexionactiva, long CursorType, long LockType,
                            long Options, bool ConvOracle) {
  std::string sentencia = SentenciaSQL;
  AbreRecordset(sentencia, LRCS, Conexionactiva, CursorType, LockType, Options, ConvOracle, true);
}

void DB_Dll::AbreRecordset(std::string& SentenciaSQL, adodb::Recordset& LRCS,
                           adodb::Connection* Conexionactiva, long CursorType, long LockType,
                           long Options, bool ConvOracle, bool informa) {
  // Starting at 2, a reconnection at the first attempt makes 3 and RutinaConexionPerdida returns
  // false, so the error is handled below. The open is repeated only when that first attempt failed
  // and a later one succeeded.
  int contador = 2;
  adodb::Connection& cnn = Conexionactiva ? *Conexionactiva : gCnn();
  const std::vector<std::function<void()>> pasos = {
      [&] {
        if (informa) {
          CierraRecordset(LRCS);
        } else if (LRCS.State() != adodb::adStateClosed) {
          LRCS.Close();
        }
      },
      [&] { SentenciaSQL = SS_TSinonimos(SentenciaSQL); },
      [&] {
        if (ConvOracle && EsProveedorOracle(gCnn().ConnectionString())) {
          LRCS.Open(ORACLE_Dicc(SentenciaSQL), cnn, CursorType, LockType, Options);
        } else {
          LRCS.Open(SentenciaSQL, cnn, CursorType, LockType, Options);
        }
      },
      [&] { basic::DoEvents(); },
  };
  basic::RunSteps(pasos, [&](const RuntimeError& e, size_t) -> int {
    const long n = e.Number();
    if ((n == basic::err::kUnspecified || n == basic::err::kNoConnection) &&
        cnn.Errors().Count() > 0 && !cnn.InTransaction() && RutinaConexionPerdida(contador)) {
      return basic::kAnswerRetry;
    }
    // Comes before the informa test: while lecturasSinAviso_ is above zero the error goes to the
    // caller as an exception, even when a silent open was requested.
    if (lecturasSinAviso_ > 0) throw e;
    // A silent open gives up without a dialog or an exception, so the caller has to check whether
    // LRCS is open.
    if (!informa) return 0;
    return TratamientoErrores(e, std::nullopt, std::string("AbrirRecordset"));
  });
}

void DB_Dll::CierraRecordset(adodb::Recordset& LrcsTemp) {
  const std::vector<std::function<void()>> pasos = {
      [&] {
        if (LrcsTemp.State() != adodb::adStateClosed) LrcsTemp.Close();
      },
  };
  basic::RunSteps(pasos, [&](const RuntimeError& e, size_t) -> int {
    // Closing is refused while an edit is pending, so the edit is cancelled first. Each call has
    // its own try: a failing CancelUpdate must not prevent the attempt to close.
    if (e.Number() == basic::err::kCloseDuringEdit) {
      // A row was being edited: drop the edit and close, without a word.
      try {
        LrcsTemp.CancelUpdate();
      } catch (const RuntimeError&) {
      }
      try {
        if (LrcsTemp.State() != adodb::adStateClosed) LrcsTemp.Close();
      } catch (const RuntimeError&) {
      }
      return 0;
    }
    return TratamientoErrores(e, std::nullopt, std::string("CierraRecordset"));
  });
}

void DB_Dll::QConsulta(const basic::Variant&, const basic::Variant&, const basic::Variant&,
                       const basic::Variant&, const basic::Variant&, const basic::Variant&) {}

void DB_Dll::QGridConsulta(const basic::Variant&, const basic::Variant&, const basic::Variant&,
                           const basic::Variant&, const basic::Variant&) {}

int DB_Dll::TratamientoErrores(const basic::RuntimeError& CodErr, const std::optional<int>& Botones,
                               const std::optional<std::string>& Rutina) {
  const std::string mensaje = "Ha ocurrido el Siguiente Error (" + std::to_string(CodErr.Number()) +
                              ") " + basic::Trim(CodErr.Description());
  const std::string rutina = Rutina ? " - " + *Rutina : "";
  const std::string titulo = CodErr.Source() + rutina + " Aviso al operador!!! - 5 ";
  const int botones = Botones.value_or(ui::kAbortRetryIgnore + ui::kCritical);
  // An error numbered 0 is no error: there is no dialog and no log entry.
  if (CodErr.Number() == 0) return 0;

  // Only the dialog carries the notice of a held transaction; the log entry below gets the plain
  // message.
  const int respuesta =
      ui::GetPrompts().MsgBox(ConTransaccionRetenida(gCnn(), mensaje), botones, titulo);

  // The log never stands in the way of the answer.
  try {
    const std::string archivo =
        gLogErr.empty() ? basic::JoinPath(basic::DataFolder(), "KDERR.LOG") : gLogErr;
    AnexarKderrLog(AbrirKderrLog(archivo), rutina, mensaje, respuesta);
  } catch (const std::exception&) {
  }
  // Comes last because it may throw: by then the failure and the operator's answer have been
  // offered to the log.
  return RespuestaEnGrabacion(CodErr, respuesta);
}

}  // namespace data
