/*
 * Writes two kinds of trace row by two different roads. A document action becomes one INSERT text,
 * built from column and literal pairs in a list shared with the data layer, and the first
 * exception abandons the whole row. A failed statement becomes a record added field by field
 * through a recordset, as a list of steps run with errors ignored. GrabarFilaError wraps that
 * second road in a temporary lock timeout, for the case that EsperaAgotada detects.
 */
#include "app/audit_rows.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/error_handler.h"
#include "app/globals.h"
#include "app/routines.h"
#include "data/campo_valor.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "data/sql_text.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/field.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/seams.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/vexo2/funciones.h"
#include "platform/vexo2/sistema.h"

namespace app {

namespace {

// Upper limit for the description, applied before the column's own declared size.
constexpr int kLargoDescripcionAuxErr = 250;

std::string Texto(const std::string& valor) {
  return data::SqlValue(basic::Variant(valor), data::kTipoTexto);
}

std::string Cortar(const std::string& texto, int largo) {
  return vexo2::gFunciones().CortarTexto(texto, largo);
}

// The complement goes into a whole-number column: a whole number is written
// as it stands. Anything else would make the server refuse the row (and a
// quoted text would be stored only by engines that take any value), so the
// row gets 0 and the text given is kept in the error log instead; nothing of
// it reaches the statement.
std::string Complemento(const std::string& valor) {
  // " 12 " gives "12" and "007" gives "7", since the number is printed again from its parsed
  // value. "12a" stops before the end, "3000000000" does not fit in 32 bits and "+5" has a sign
  // that from_chars does not take: all three are logged and give "0".
  const std::string recortado = basic::Trim(valor);
  int32_t numero = 0;
  const char* fin = recortado.data() + recortado.size();
  const auto [resto, fallo] = std::from_chars(recortado.data(), fin, numero);
  if (!recortado.empty() && fallo == std::errc() && resto == fin) return std::to_string(numero);
  // One line of the log for it, whatever line ends the text holds.
  std::string texto = valor;
  // The cast matters where char is signed: without it the bytes of accented letters would be
  // negative, count as below 0x20 and be blanked.
  for (char& c : texto) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  // The error object is only handed to the log, not thrown, so the audit row is still written.
  RegistrarErrorEnLog(basic::RuntimeError(basic::err::kTypeMismatch,
                                          "El complemento \"" + texto +
                                              "\" no es un número entero: la fila de "
                                              "V_MV_CPTEACCIONES se grabó con 0.",
                                          "RegistrarAccionComprobante"),
                      std::string("RegistrarAccionComprobante"), 0);
  return "0";
}

// The text cut to the column's size, when the column declares one.
basic::Variant AjustadoA(const adodb::Field& campo, const std::string& texto) {
  // A size of zero or less means that no limit is known and the text goes in whole. With a size of
  // 50, a text of 60 bytes is cut to 50 and one of 50 is left alone.
  const long largo = campo.DefinedSize();
  if (largo > 0 && largo < static_cast<long>(texto.size())) {
    return basic::Variant(Cortar(texto, static_cast<int>(largo)));
  }
  return basic::Variant(texto);
}

}  // namespace

std::string NombreEjecutable() {
  // stem() drops the folder and only the last extension: "/opt/app/utbovrix.exe" gives "utbovrix".
  return std::filesystem::path(basic::GetHost().ExecutableName()).stem().string();
}

void RegistrarAccionComprobante(const std::string& TC, const std::string& IdComprobante,
                                std::string& IdComplemento, bool Alta, bool Modificacion,
                                bool /*Reservado*/, const std::string& UsuarioSistema,
                                const std::string& Cuenta, bool EsError) {
  // The values are computed inside the try as well, so a failure to get the server's date or the
  // machine's name is swallowed just like a failed INSERT.
  try {
    // Done before Complemento sees it: an empty text there would be logged as a wrong number,
    // while here it is an ordinary case.
    if (IdComplemento.empty()) IdComplemento = "0";
    const char* accion = EsError ? "ER" : Alta ? "A" : Modificacion ? "M" : "B";
    const std::string proceso = basic::Trim(NombreEjecutable()) + " " + gParametroAdicional;

    // This is a reference to a shared list, and the assignment below replaces all it held. A
    // caller must not be halfway through filling that list when it calls this function.
    auto& pares = data::gCamposValores();
    // Each value must already be an SQL literal: texts go through Texto, and IdComplemento is a
    // bare number. Cuenta is trimmed again after the cut, because cutting at 15 can leave a space
    // at the end.
    pares = {
        {"TC", Texto(vexo2::gFunciones().PrepararTexto(basic::Trim(TC), 4))},
        {"IdComprobante", Texto(IdComprobante)},
        {"IdComplemento", Complemento(IdComplemento)},
        {"Tipo_accion", Texto(accion)},
        {"FECHAHORA", Texto(basic::FormatDate(ObtenerFechaServidor()))},
        {"Usuario", Texto(data::gUsuarioActual)},
        {"PC", Texto(vexo2::gSistema().ObtenerNombrePC())},
        {"SYSTEMUSER", Texto(basic::Trim(Cortar(UsuarioSistema, 255)))},
        {"Proceso", Texto(Cortar(proceso, 255))},
        {"ProcesoLote", Texto("")},
        {"Cuenta", Texto(basic::Trim(Cortar(basic::Trim(Cuenta), 15)))},
    };
    std::string sentencia = " INSERT INTO V_MV_CPTEACCIONES ";
    data::ArmarListaInsert(sentencia, pares, true);
    data::gDB_Dll().EjecutaConsultaSQL(sentencia);
  } catch (const std::exception&) {
    // An audit row that cannot be written does not stop the caller.
  }
}

void GrabarErrorAuxErr(const std::string& Sentencia, std::string& Proceso, long NumeroError,
                       const std::string& Descripcion) {
  GrabarErrorAuxErr(data::gDB_Dll(), Sentencia, Proceso, NumeroError, Descripcion);
}

void GrabarErrorAuxErr(data::DB_Dll& db, const std::string& Sentencia, std::string& Proceso,
                       long NumeroError, const std::string& Descripcion) {
  adodb::Recordset filas;
  const std::string nombre = NombreEjecutable();
  std::string pc;
  // The order counts: the recordset is opened, a record added, its fields set, then saved and
  // closed. The steps hold references to the locals above, so they may only run before this
  // function returns.
  const std::vector<std::function<void()>> pasos = {
      [&] {
        // Changes the caller's variable, and comes first so that the name is there when the
        // Proceso field is filled.
        if (Proceso.empty()) Proceso = nombre;
      },
      [&] { pc = vexo2::gSistema().ObtenerNombrePC(); },
      // Opened directly, not through AbrirRecordset: a failure here must not
      // show the error dialog.
      [&] {
        // The row selected is not read; the query only opens the table with its columns so that
        // AddNew can work on it. The optimistic lock type makes the recordset writable.
        const std::string sql = db.SS_TSinonimos("select  top 1 * from AUX_ERR  with(nolock) ");
        filas.Open(db.ORACLE_Dicc(sql), db.gCnn(), adodb::adOpenDynamic, adodb::adLockOptimistic);
      },
      [&] { filas.AddNew(); },
      [&] { filas.Fields()["Proceso"].SetValue(AjustadoA(filas.Fields()["Proceso"], Proceso)); },
      [&] {
        // The minute of the machine's clock, as the date and time format shows it.
        const basic::Date ahora = basic::GetClock().Now();
        // Taking away the seconds leaves the whole minute: 10:15:42 less 42 seconds is 10:15:00.
        filas.Fields()["Fecha"].SetValue(ahora.AddSeconds(-ahora.second()));
      },
      [&] { filas.Fields()["Error"].SetValue(basic::Variant(static_cast<int32_t>(NumeroError))); },
      [&] {
        // Two cuts, the smaller wins: a column of 100 gets 100, and one that declares no size
        // still gets at most 250.
        filas.Fields()["Descripcion"].SetValue(
            AjustadoA(filas.Fields()["Descripcion"], Cortar(Descripcion, kLargoDescripcionAuxErr)));
      },
      [&] { filas.Fields()["sql"].SetValue(AjustadoA(filas.Fields()["sql"], Sentencia)); },
      [&] { filas.Fields()["PC"].SetValue(AjustadoA(filas.Fields()["PC"], pc)); },
      [&] {
        filas.Fields()["Usuario"].SetValue(
            AjustadoA(filas.Fields()["Usuario"], data::gUsuarioActual));
      },
      [&] { filas.Update(); },
      [&] {
        // If Update failed, the new record is still pending, and ADO refuses to close a recordset
        // in the middle of an edit, so it is cancelled first. If Open failed there is nothing to
        // close.
        if (filas.State() != adodb::adStateClosed) {
          if (filas.EditMode() != 0) filas.CancelUpdate();
          filas.Close();
        }
      },
  };
  basic::RunSteps(pasos, basic::IgnoreAll);
}

bool EsperaAgotada(const adodb::Errors& errores) {
  // The count is tested first because errores[0] needs at least one entry; an empty list gives
  // false. The native code is the direct sign, and the number and description are tried when it
  // does not match.
  return errores.Count() > 0 && (errores[0].NativeError() == data::kNativeLockTimeout ||
                                 data::EsEsperaAgotada(basic::RuntimeError(
                                     errores[0].Number(), errores[0].Description())));
}

void GrabarFilaError(data::DB_Dll& db, const std::string& Sentencia, long NumeroError,
                     const std::string& Descripcion, bool esperaAgotada) {
  adodb::Connection& cnn = db.gCnn();
  // Its destructor puts the old timeout back on every way out, exceptions included. The old value
  // is read while `espera` is being built, so this must stay ahead of the SetLockTimeout(0) below.
  // Without an exhausted wait the connection is left untouched.
  struct Espera {
    adodb::Connection& cnn;
    long segundos;
    bool cambiada;
    ~Espera() {
      if (cambiada) cnn.SetLockTimeout(segundos);
    }
  } espera{cnn, cnn.LockTimeout(), esperaAgotada};
  if (esperaAgotada) cnn.SetLockTimeout(0);
  std::string proceso = NombreEjecutable();
  GrabarErrorAuxErr(db, Sentencia, proceso, NumeroError, Descripcion);
}

}  // namespace app
