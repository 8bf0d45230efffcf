// DB_Dll: one-value look-ups (does a row exist, one column of the first
// matching row, highest and lowest values) and their handling of a lost
// connection.
#include "data/db_dll.h"
#include "data/sql_text.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/funciones.h"

namespace data {

namespace {

using basic::RuntimeError;
using basic::Variant;

// Builds one-value queries as text and reads the first row, for existence checks, single columns
// and extremes. The type code chooses how the searched value is written into the WHERE clause.
// Existe and DatosTabla run their queries through RunSteps and answer a lost link by reconnecting,
// with a counter that limits the repeats, whereas the highest and lowest look-ups let errors reach
// the caller. Failures that are not retried this way go to CajaErrorGeneral, unless DatosTabla was
// told to ignore them.
constexpr int kCodigoFecha = 7;
constexpr int kCodigoTexto = 8;

// The type code of a look-up: 8 text, 7 date, 3, 4, 5 number. DatosTabla
// also takes "'" for text.
int CodigoTipo(const Variant& tipo, bool acepta_comilla) {
  // A text is read by its leading number, so "8" gives 8 and a blank one 0. The lone quote must be
  // tested before that reading, as it holds no number. Empty, Null and values that cannot be
  // converted also give 0, which is none of the known codes.
  if (tipo.IsString()) {
    if (acepta_comilla && tipo.AsString() == "'") return kCodigoTexto;
    const std::string texto = basic::Trim(tipo.AsString());
    return texto.empty() ? 0 : static_cast<int>(basic::LeadingNumber(texto));
  }
  if (tipo.IsEmpty() || tipo.IsNull()) return 0;
  try {
    return static_cast<int>(tipo.ToLong());
  } catch (const RuntimeError&) {
    return 0;
  }
}

bool EsNumerico(int tipo) { return tipo == 3 || tipo == 4 || tipo == 5; }

// A text literal: the value between single quotes, its own quotes doubled.
std::string LiteralTexto(const std::string& valor) {
  // The value a'b becomes 'a''b', so its quote does not end the literal.
  return "'" + ReemplazaTexto(valor, "'", "''") + "'";
}

// The number taken from the text, written with "." whatever the regional
// profile says.
std::string LiteralNumero(const std::string& valor) {
  // Only the number at the start of the text is kept, so "12abc" is written as 12.
  std::string texto = Variant(basic::LeadingNumber(valor)).ToString();
  for (char& c : texto) {
    if (c == ',') c = '.';
  }
  return basic::Trim(texto);
}

// A date the server reads one way only, whatever its date format, and the
// embedded engine reads alike: 'YYYY-MM-DDTHH:MM:SS'. A text that is not a
// date is passed as a quoted text.
std::string LiteralFecha(const std::string& valor) {
  const std::string texto = basic::Trim(valor);
  const std::optional<basic::Date> fecha = basic::ParseDate(texto);
  if (!fecha) return LiteralTexto(texto);
  return SqlDate(*fecha);
}

std::string Texto(const Variant& valor) { return vexo2::gFunciones().ConvertirATexto(valor); }

// The value read as a number: numbers as they are, texts as the number they
// begin with, Null and Empty 0.
double Numero(const Variant& valor) {
  if (valor.IsEmpty() || valor.IsNull()) return 0;
  if (valor.IsNumber() || valor.Type() == basic::VarType::Boolean) return valor.ToDouble();
  return basic::LeadingNumber(Texto(valor));
}

// The first column of the first row of a statement (Empty without rows),
// read forward-only and read-only. Errors reach the caller.
Variant PrimerValor(adodb::Connection& conexion, const std::string& sql) {
  adodb::Recordset filas;
  filas.Open(sql, conexion, adodb::adOpenForwardOnly, adodb::adLockReadOnly,
             adodb::adOptionUnspecified);
  // The value is taken out before Close, while the row can still be read. MAX and MIN return one
  // row even when nothing matches, holding Null, so Empty and Null both have to be expected by
  // callers.
  Variant valor;
  if (!filas.Bof()) {
    filas.MoveFirst();
    valor = filas.Fields()[0].Value();
  }
  filas.Close();
  return valor;
}

}  // namespace

// Shows the plain description and, unlike TratamientoErrores, writes no log. During a recording,
// answers other than Retry leave as an exception through RespuestaEnGrabacion.
int DB_Dll::CajaErrorGeneral(const RuntimeError& error) {
  return RespuestaEnGrabacion(
      error, ui::GetPrompts().MsgBox(error.Description(), ui::kAbortRetryIgnore + ui::kCritical,
                                     "Aviso al Operador"));
}

// Works on the connection of dueno, and only when the first error is a lost link outside a
// transaction. Unlike RutinaConexionPerdida, it asks the operator after two failed attempts and
// again after each further one.
int DB_Dll::ConexionPerdidaExistencia(DB_Dll& dueno, const RuntimeError& error, int& contador) {
  const adodb::Errors& errores = dueno.gCnn().Errors();
  // Never inside a transaction: see Ejecuta.
  if (errores.Count() == 0 || errores[0].NativeError() != kNativeLinkLost ||
      dueno.gCnn().InTransaction()) {
    return CajaErrorGeneral(error);
  }
  dueno.ReintentaConectar();
  while (!dueno.gOpenFlag) {
    dueno.ReintentaConectar();
    if (dueno.gOpenFlag) break;
    // Yes reconnects once more; No ends the program.
    PreguntaConexionPerdida();
  }
  // Counts reconnections for one look-up: from 0, the first two (1 and 2) repeat the query, and
  // the third shows the error instead.
  ++contador;
  return contador < 3 ? basic::kAnswerRetry : CajaErrorGeneral(error);
}

// The same tests on this instance's own connection, but reconnecting through
// RutinaConexionPerdida. When that returns false the operator gets the error dialog and may still
// choose Retry.
int DB_Dll::ConexionPerdidaDatos(const RuntimeError& error, int& contador) {
  const adodb::Errors& errores = gCnn().Errors();
  if (errores.Count() == 0 || errores[0].NativeError() != kNativeLinkLost ||
      gCnn().InTransaction()) {
    return CajaErrorGeneral(error);
  }
  return RutinaConexionPerdida(contador) ? basic::kAnswerRetry : CajaErrorGeneral(error);
}

// A non-empty Condicion replaces the comparison altogether: Campo, ValorBuscado and Tipodato are
// then not used. With solo_st the query has no TOP 1 and goes out without synonyms or the Oracle
// translation.
bool DB_Dll::Existe(bool solo_st, const std::string& Tabla, const std::string& ValorBuscado,
                    const std::string& Campo, adodb::Recordset* LRCS, const Variant& Tipodato,
                    const std::string& Condicion, bool SoloLectura) {
  std::string sql;
  if (Condicion.empty()) {
    const int tipo = CodigoTipo(Tipodato, false);
    const std::string inicio = solo_st ? "SELECT * FROM " + Tabla + " with(nolock)   WHERE "
                                       : "SELECT TOP 1 * FROM " + Tabla + " with(nolock)  WHERE ";
    // The solo_st form compares the text as given. The other trims both sides, so a stored "A1  "
    // is found when looking for " A1".
    if (tipo == kCodigoTexto) {
      sql = solo_st ? inicio + Campo + " =" + LiteralTexto(ValorBuscado)
                    : "SELECT TOP 1  * FROM " + Tabla + " with(nolock)  WHERE LTRIM(RTRIM(" +
                          Campo + ")) =" + LiteralTexto(basic::Trim(ValorBuscado));
    } else if (tipo == kCodigoFecha) {
      sql = inicio + Campo + " = " + LiteralFecha(ValorBuscado) + " ";
    } else if (EsNumerico(tipo)) {
      sql = inicio + Campo + " = " + LiteralNumero(ValorBuscado);
    } else {
      sql = inicio + Campo + " = " + ValorBuscado;
    }
  } else {
    sql = solo_st ? "SELECT * FROM " + Tabla + " with(nolock)  "
                  : "SELECT TOP 1 * FROM " + Tabla + " with(nolock) ";
    // Condicion may bring its own WHERE, recognised with a blank on each side; otherwise the word
    // is put in front.
    sql += ContieneTexto(Condicion, " WHERE ") ? " " : " WHERE ";
    sql += Condicion;
  }

  // Both checks ask the connection of the instance they run on.
  DB_Dll& dueno = *this;
  // Starts false and changes only after a successful open, so false can mean that no row matched
  // or that the query failed.
  bool resultado = false;
  int contador = 0;
  adodb::Recordset propio;
  std::vector<std::function<void()>> pasos;
  if (!solo_st) pasos.push_back([&] { sql = SS_TSinonimos(sql); });
  // With a recordset from the caller, the result is left open in it for the caller to read and
  // close. Without one, a local recordset is used and closed here.
  if (LRCS) {
    pasos.push_back([&] {
      if (LRCS->State() != adodb::adStateClosed) LRCS->Close();
    });
    pasos.push_back([&] {
      // Without SoloLectura the cursor and lock already set on the caller's recordset are
      // respected, so the caller can choose them beforehand.
      const long cursor = SoloLectura ? adodb::adOpenForwardOnly : LRCS->CursorType();
      const long bloqueo = SoloLectura ? adodb::adLockReadOnly : LRCS->LockType();
      LRCS->Open(sql, dueno.gCnn(), cursor, bloqueo, adodb::adOptionUnspecified);
    });
    // A recordset just opened stands at its first row, so Bof is true only when there are no rows.
    pasos.push_back([&] { resultado = !LRCS->Bof(); });
  } else {
    pasos.push_back([&] {
      // A repeat after an error may find the local recordset still open, and an open one cannot be
      // opened again.
      if (propio.State() != adodb::adStateClosed) propio.Close();
      const std::string fuente = solo_st ? sql : ORACLE_Dicc(sql);
      propio.Open(fuente, dueno.gCnn(), adodb::adOpenForwardOnly, adodb::adLockReadOnly,
                  adodb::adOptionUnspecified);
    });
    pasos.push_back([&] { resultado = !propio.Bof(); });
    pasos.push_back([&] {
      if (propio.State() != adodb::adStateClosed) propio.Close();
    });
  }
  basic::RunSteps(pasos, [&](const RuntimeError& e, size_t) {
    return ConexionPerdidaExistencia(dueno, e, contador);
  });
  return resultado;
}

bool DB_Dll::ExisteEnTablaST(const std::string& Tabla, const std::string& ValorBuscado,
                             const std::string& Campo, adodb::Recordset* LRCS,
                             const Variant& Tipodato, const std::string& Condicion,
                             bool SoloLectura) {
  return Existe(true, Tabla, ValorBuscado, Campo, LRCS, Tipodato, Condicion, SoloLectura);
}

bool DB_Dll::ExisteEnTabla(const std::string& Tabla, const std::string& ValorBuscado,
                           const std::string& Campo, adodb::Recordset* LRCS,
                           const Variant& Tipodato, const std::string& Condicion,
                           bool SoloLectura) {
  return Existe(false, Tabla, ValorBuscado, Campo, LRCS, Tipodato, Condicion, SoloLectura);
}

// Three results must be told apart: Empty when the connection is not open, "" when no row matches,
// and otherwise the column converted to text. With IgnoraError, a failure caught here also gives
// "".
Variant DB_Dll::DatosTabla(const std::string& Tabla, const std::string& ValorBuscado,
                           const std::string& CampoDevuelto, const std::string& Campo,
                           const Variant& Tipodato, const std::string& Condicion, bool UsaTrim,
                           bool IgnoraError) {
  Variant resultado;
  const int tipo = CodigoTipo(Tipodato, true);
  std::string sql = "SELECT TOP 1 * FROM " + Tabla;
  if (tipo == kCodigoTexto && UsaTrim) {
    sql += " with(nolock)  WHERE LTRIM(RTRIM(" + Campo +
           ")) =" + LiteralTexto(basic::Trim(ValorBuscado)) + " ";
  } else if (tipo == kCodigoTexto) {
    sql += " with(nolock)  WHERE " + Campo + " =" + LiteralTexto(ValorBuscado) + " ";
  } else if (tipo == kCodigoFecha) {
    sql += " with(nolock)  WHERE " + Campo + " = " + LiteralFecha(ValorBuscado) + " ";
  } else if (EsNumerico(tipo)) {
    sql += " with(nolock)  WHERE " + Campo + " = " + LiteralNumero(ValorBuscado);
  } else {
    sql += " with(nolock)  WHERE " + Campo + " = " + ValorBuscado;
  }
  // Here Condicion narrows the comparison instead of replacing it as in Existe, so it must not
  // bring its own WHERE.
  if (!basic::Trim(Condicion).empty()) sql += " AND ";
  sql += Condicion;

  int contador = 0;
  bool cerrada = false;
  adodb::Recordset filas;
  const std::vector<std::function<void()>> pasos = {
      [&] {
        // IgnoraError: a failing open leaves the recordset closed, silently.
        AbreRecordset(sql, filas, &gCnn(), adodb::adOpenForwardOnly, adodb::adLockReadOnly,
                      adodb::adOptionUnspecified, true, !IgnoraError);
      },
      [&] { cerrada = !gOpenFlag; },
      [&] {
        // Without a connection there is nothing to read, so resultado stays Empty.
        if (cerrada) return;
        resultado =
            filas.Bof() ? Variant("") : Variant(Texto(filas.Fields()[CampoDevuelto].Value()));
      },
      [&] {
        if (filas.State() != adodb::adStateClosed) filas.Close();
      },
  };
  basic::RunSteps(pasos, [&](const RuntimeError& e, size_t) -> int {
    // Ignored errors skip both the reconnection and the dialog.
    if (IgnoraError) {
      resultado = "";
      return 0;
    }
    return ConexionPerdidaDatos(e, contador);
  });
  return resultado;
}

// A funcion other than "MAX" gives the lowest value. Nothing is caught here, so a failing query
// throws to the caller.
Variant DB_Dll::BuscaExtremo(const std::string& funcion, const std::string& QueTabla,
                             const std::string& QueCampo, std::string* Condicion) {
  const bool maximo = funcion == "MAX";
  std::string propia;
  // This is the caller's own string when one is given, so the filter added below remains in it
  // after the call. The local one only serves a null pointer.
  std::string& condicion = Condicion ? *Condicion : propia;
  bool repetida = false;
  for (;;) {
    std::string sql =
        maximo ? "SELECT MAX(" + QueCampo + ") AS MAYOR FROM " + QueTabla
               : "SELECT MIN(" + QueCampo + ") AS MENOR FROM " + QueTabla + "  with(nolock) ";
    if (!basic::Trim(condicion).empty()) sql += " WHERE " + basic::Trim(condicion);
    const Variant valor = PrimerValor(gCnn(), sql);
    // The article view keeps codes that begin with a zero out of the count:
    // the look-up is made once more without them (never more than once).
    if (maximo && !repetida && basic::EqualsNoCase(QueTabla, "V_MA_ARTICULOS") &&
        basic::Trim(Texto(valor)).starts_with("0")) {
      repetida = true;
      const std::string filtro = "substring(ltrim(idarticulo),1,1)<>'0'";
      condicion = condicion.empty() ? " " + filtro : condicion + " and " + filtro;
      continue;
    }
    return valor;
  }
}

Variant DB_Dll::BuscaMaximo(const std::string& QueTabla, const std::string& QueCampo,
                            const Variant& Tipo, std::string* Condicion) {
  const Variant valor = BuscaExtremo("MAX", QueTabla, QueCampo, Condicion);
  // Dates go back as text, because reading them as numbers would keep only their leading digits.
  // For other types Null becomes 0 and a code such as "120A" becomes 120.
  if (CodigoTipo(Tipo, false) == kCodigoFecha) return Variant(Texto(valor));
  return Variant(Numero(valor));
}

Variant DB_Dll::BuscaMinimo(const std::string& QueTabla, const std::string& QueCampo,
                            const Variant&, std::string* Condicion) {
  // The type is not looked at: the lowest value is returned as a number even for a date column.
  return Variant(Numero(BuscaExtremo("MIN", QueTabla, QueCampo, Condicion)));
}

// Returns the highest code itself, not the next free one, and 0 when no row matches. It does not
// go through BuscaExtremo, so the article view gets no second query and the condition is left as
// it was.
double DB_Dll::BuscaUltimoCodigo(const std::string& QueTabla, const std::string& QueCampo,
                                 const Variant&, const std::string& Condicion) {
  std::string sql = "SELECT MAX(" + QueCampo + ") AS MAYOR FROM " + QueTabla;
  if (!basic::Trim(Condicion).empty()) sql += " WHERE " + Condicion;
  return Numero(PrimerValor(gCnn(), sql));
}

}  // namespace data
