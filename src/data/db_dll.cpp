// DB_Dll: the instances, the connection and its parameters, opening a server
// or a local database file, reconnecting.
#include "data/db_dll.h"

#include <filesystem>

#include "data/context.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/connection_string.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/seams.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/dialogo_archivo_ui.h"

namespace data {

namespace {

using basic::RuntimeError;
using basic::StepsResult;

const char* const kCRLF = "\r\n";
const char* const kProveedorOracle = "OraOLEDB.Oracle.1";

// A value of a built connection string: quoted only when it holds ";", a
// quote or outer blanks, so ordinary values come out exactly as written.
std::string Valor(const std::string& value) { return adodb::ConnectionString::QuoteValue(value); }

// A Variant read as Boolean, Null and Empty (and anything unreadable) False.
bool LeeBooleano(const basic::Variant& valor) {
  if (valor.IsEmpty() || valor.IsNull()) return false;
  try {
    return valor.ToBool();
  } catch (const RuntimeError&) {
    return false;
  }
}

}  // namespace

bool ContieneTexto(std::string_view texto, std::string_view buscado) {
  return basic::ToUpper(texto).find(basic::ToUpper(buscado)) != std::string::npos;
}

// Matches are found in the upper-case copy but cut from the original by the same positions, so the
// case of the kept text survives; this relies on ToUpper keeping the length. The search resumes
// after each match in the source, so inserted text is not searched again: "a From b FROM c" with
// "from" replaced by "X" gives "a X b X c".
std::string ReemplazaTexto(std::string_view texto, std::string_view buscado,
                           std::string_view nuevo) {
  // An empty search text would match at desde without moving it on, and the loop would not end.
  if (buscado.empty()) return std::string(texto);
  const std::string alto = basic::ToUpper(texto);
  const std::string buscado_alto = basic::ToUpper(buscado);
  std::string resultado;
  size_t desde = 0;
  for (size_t pos = alto.find(buscado_alto); pos != std::string::npos;
       pos = alto.find(buscado_alto, desde)) {
    resultado.append(texto.substr(desde, pos - desde));
    resultado.append(nuevo);
    desde = pos + buscado.size();
  }
  resultado.append(texto.substr(desde));
  return resultado;
}

namespace {

// A connection string that cannot be parsed counts as not Oracle instead of raising an error.
bool ProveedorOracleEn(const std::string& connection_string) {
  adodb::ConnectionString cs;
  try {
    cs = adodb::ConnectionString::Parse(connection_string);
  } catch (const RuntimeError&) {
    return false;
  }
  const std::string proveedor = basic::ToUpper(basic::Trim(cs.Provider()));
  // rfind with position 0 is a prefix test. "MSDAORA" must match whole or be followed by a dot, so
  // "MSDAORA.1" passes and a longer name that merely begins with those letters does not.
  if (proveedor.find("ORACLE") != std::string::npos || proveedor.rfind("ORAOLEDB", 0) == 0 ||
      proveedor == "MSDAORA" || proveedor.rfind("MSDAORA.", 0) == 0) {
    return true;
  }
  // Strings that name a driver instead of a provider are recognised here.
  return ContieneTexto(cs.Value("Driver"), "ORACLE");
}

}  // namespace

bool EsProveedorOracle(const std::string& connection_string) {
  // Asked before every statement with the same connection string: the answer
  // for the last one is kept.
  thread_local std::string ultima;
  thread_local bool ultima_es_oracle = false;
  // Tells "nothing asked yet" from a remembered empty string, which would otherwise compare equal
  // to the initial value of ultima. The cache belongs to each thread, so it needs no lock.
  thread_local bool hay_ultima = false;
  if (!hay_ultima || connection_string != ultima) {
    ultima_es_oracle = ProveedorOracleEn(connection_string);
    ultima = connection_string;
    hay_ultima = true;
  }
  return ultima_es_oracle;
}

DB_Dll::DB_Dll() = default;
DB_Dll::~DB_Dll() = default;

vexo2::DialogoArchivo& DB_Dll::CmdDlg() {
  if (!cmd_dlg_) cmd_dlg_ = std::make_shared<vexo2::DialogoArchivo>();
  return *cmd_dlg_;
}

adodb::Connection& DB_Dll::gCnn() {
  if (!cnn_) cnn_ = std::make_shared<adodb::Connection>();
  return *cnn_;
}

// A null pointer is accepted: the next gCnn() then creates a fresh connection.
void DB_Dll::SetCnn(std::shared_ptr<adodb::Connection> connection) { cnn_ = std::move(connection); }

std::shared_ptr<adodb::Connection> DB_Dll::CnnPtr() {
  // Called for its effect: it creates the connection if there is none, so the returned pointer is
  // not null.
  gCnn();
  return cnn_;
}

bool DB_Dll::EsConexionOracle() const {
  // The connection's own string comes first, since SetCnn may have installed a connection that
  // gConnString does not describe.
  if (cnn_ && !cnn_->ConnectionString().empty()) return EsProveedorOracle(cnn_->ConnectionString());
  return EsProveedorOracle(gConnString);
}

void DB_Dll::ArmaCadenaConexion() {
  // The "#" only selects the Oracle form: gServidor itself is not written into that string, where
  // gDBName serves as the data source.
  if (gServidor.find('#') != std::string::npos) {
    gConnString = std::string("Provider=") + kProveedorOracle + ";Data Source=" + Valor(gDBName) +
                  ";User Id=" + Valor(gUsuario) + ";Password=" + Valor(gUserPassWord) + ";";
  } else {
    gConnString = "PROVIDER=" + gDB_Dll().pSQLOLEDB() + ";" + "Server=" + Valor(gServidor) + ";" +
                  "Database =" + Valor(gDBName) + ";" + "UId=" + Valor(gUsuario) + ";" +
                  "Pwd=" + Valor(gUserPassWord) + ";" + gExtended;
  }
}

// Nothing but gOpenFlag changes when the form is cancelled. On acceptance only the parameters
// change; the caller must run ArmaCadenaConexion afterwards for them to reach gConnString.
bool DB_Dll::PideParametros() {
  ui::AccessFormRequest pedido;
  pedido.TxtDbName = gDBName;
  pedido.TxtServidor = gServidor;
  pedido.TxtUserId = gUsuarioActual;
  pedido.TxtUserPassword = gClaveUsuario;
  pedido.CboPlataformaDB = 0;
  const ui::AccessFormResult respuesta = ui::GetPrompts().AccessForm(pedido);
  if (!respuesta.Aceptar) {
    gOpenFlag = false;
    return false;
  }
  gDBName = respuesta.TxtDbName;
  gServidor = respuesta.TxtServidor;
  gUsuario = respuesta.TxtUserId;
  gUserPassWord = respuesta.TxtUserPassword;
  if (respuesta.CboPlataformaDB > 0) {
    gProveedor = kProveedorOracle;
    // ArmaCadenaConexion looks at the server name and not at gProveedor, so the mark is added for
    // an Oracle choice: "SRV" becomes "SRV#", while "SRV#" stays as it is.
    if (gServidor.find('#') == std::string::npos) gServidor += "#";
  } else {
    gProveedor = gDB_Dll().pSQLOLEDB();
  }
  return true;
}

std::string DB_Dll::MensajeErrorConexion(const adodb::Error& error) const {
  DB_Dll& principal = gDB_Dll();
  return " Estado de Sql: " + error.SQLState() + "\r" +
         "Numero de Error: " + std::to_string(error.Number()) + "\r" +
         "Descripcion: " + error.Description() + "\r" +
         "Codigo Nativo: " + std::to_string(error.NativeError()) + "\r" + kCRLF +
         "Nombre de Proceso: " + basic::GetHost().ExecutableName() + "\r" + kCRLF + kCRLF +
         "1. Verifique el Usuario, contraseña y base de datos" + kCRLF +
         "2. Verifique el nombre del servidor, quizas necesite agregarle el nombre de la "
         "instancia, por ejemplo : " +
         principal.gServidor + "\\VEXO" + kCRLF +
         "3. Verifique si el inicio de sesion para el usuario " + principal.gUsuario + " existe" +
         kCRLF + kCRLF + kCRLF + " - Desea Intentarlo Nuevamente??? ";
}

// Settles gConnString first, then runs two steps: open the connection, then select the database
// and work out gEsAdmin. The error handler decides whether a failed step is repeated or the run
// ends, and the outer loop starts again from the first step when new parameters arrive too late
// for a simple repeat.
void DB_Dll::OpenServerADODB(bool PideParametrosSQL, long lCursor, const std::string& ConnString,
                             bool ValidaAdmin, bool MuestraError) {
  int contador = 0;  // close-and-retry attempts after "already open"
  // The flag tells the truth: True only once the connection has opened.
  gOpenFlag = false;
  if (gProveedor.empty()) gProveedor = "SQLOLEDB";
  if (basic::Trim(ConnString).empty()) {
    ArmaCadenaConexion();
  } else {
    gConnString = ConnString;
  }
  // The string is rebuilt from the answers, so they replace even a ConnString passed by the
  // caller.
  if (PideParametrosSQL) {
    if (!PideParametros()) return;
    ArmaCadenaConexion();
  }

  const std::vector<std::function<void()>> pasos = {
      [&] {
        adodb::Connection& cnn = gCnn();
        // The collection must describe this attempt only.
        cnn.Errors().Clear();
        cnn.SetCursorLocation(lCursor);
        // User and password arguments stay empty because a built gConnString already carries both.
        // It is read at each run of the step, so a retry picks up a rebuilt string.
        cnn.Open(gConnString, "", "", adodb::adOptionUnspecified);
        gOpenFlag = true;
      },
      [&] {
        if (!ValidaAdmin) {
          gEsAdmin = true;
          return;
        }
        // Returning here, or below when the users table is not found, leaves gEsAdmin at its
        // previous value.
        if (basic::Trim(gDBName).empty()) return;
        gCnn().SetDefaultDatabase(gDBName);
        if (!gDB_Dll().ExisteTablaDB("TA_USUARIOS")) return;
        if (!MuestraError) {
          gEsAdmin = true;
          return;
        }
        const basic::Variant administrador = DatosTabla(
            "ta_usuarios", gUsuarioActual, "Administrador", "nombre", 8, "", true, false);
        // DatosTabla returns Empty when its connection is not open, so AsString is called only on
        // a text. A stored "1" makes the user an administrator.
        const std::string texto = administrador.IsString() ? administrador.AsString() : "";
        gEsAdmin = basic::LeadingNumber(texto) == 1;
      },
  };

  // Handles "already open" by closing and repeating the step. contador lives outside the loop, so
  // this happens at most once per call; a second such error is handled as a plain failure instead
  // of repeating endlessly.
  auto cierra_y_repite = [&]() -> int {
    contador = 1;
    try {
      gCnn().Close();
    } catch (const RuntimeError&) {
    }
    return basic::kAnswerRetry;
  };

  // Set when the user gave new parameters after the connection had opened:
  // the connection is opened again with them from the first step.
  bool reabre = false;
  // Example: the server accepts the login but gDBName is wrong. The open succeeds,
  // SetDefaultDatabase fails as paso 1, the user answers Yes and gives another name; the
  // connection is closed, reabre becomes true, and the second pass opens with the new string.
  do {
    reabre = false;
    basic::RunSteps(pasos, [&](const RuntimeError& e, size_t paso) -> int {
      const bool ya_abierta = e.Number() == basic::err::kObjectOpen;
      if (!MuestraError) {
        if (ya_abierta && contador == 0) return cierra_y_repite();
        gOpenFlag = false;
        return 0;
      }
      adodb::Errors& errores = gCnn().Errors();
      // Only errors reported by the provider lead to the question and the parameter form. With an
      // empty collection, the error is handled further down with a plain message.
      if (!ya_abierta && errores.Count() > 0) {
        const int respuesta =
            ui::GetPrompts().MsgBox(MensajeErrorConexion(errores[0]), ui::kYesNo + ui::kCritical,
                                    " Error de Conexion a Base de Datos");
        // Cleared before the answer is examined, so each way out below leaves it False; only a
        // later successful open sets it again.
        gOpenFlag = false;
        if (respuesta != ui::kAnswerYes) return 0;
        errores.Clear();
        if (!PideParametros()) return 0;
        ArmaCadenaConexion();
        // The open itself failed, so repeating that one step with the rebuilt string is enough.
        if (paso == 0) return basic::kAnswerRetry;
        // The failure came after the open (the default database): the open
        // connection still goes to the old server and database.
        try {
          gCnn().Close();
        } catch (const RuntimeError&) {
        }
        reabre = true;
        // Ends this run of the steps; repeating only the failed one would skip the open that the
        // new parameters need.
        return 0;
      }
      if (ya_abierta && contador == 0) return cierra_y_repite();
      ui::GetPrompts().MsgBox(e.Description(), ui::kOkOnly, "");
      gOpenFlag = false;
      return 0;
    });
  } while (reabre);
}

void DB_Dll::ReintentaConectar() {
  // Each action is its own step, so an error that is ignored skips that action alone. The last
  // step takes the flag from the connection's real state instead of assuming that the open worked.
  const std::vector<std::function<void()>> pasos = {
      [&] { gOpenFlag = false; },
      [&] { gCnn().SetCommandTimeout(90); },
      [&] { gCnn().Close(); },
      [&] {
        adodb::Connection& cnn = gCnn();
        // This instance reopens with its own user and password.
        cnn.Open(cnn.ConnectionString(), gUsuario, gUserPassWord, adodb::adOptionUnspecified);
      },
      [&] { gOpenFlag = gCnn().State() == adodb::adStateOpen; },
  };
  basic::RunSteps(pasos, [&](const RuntimeError& e, size_t) -> int {
    // A connection that is already closed is the expected case after a lost link: the failed Close
    // is passed over and the run goes on to Open.
    if (e.Number() == basic::err::kObjectClosed) return basic::kAnswerIgnore;
    gOpenFlag = false;
    if (e.Number() == basic::err::kUnspecified) return 0;
    // The user's answer goes back to the step runner, so Retry repeats the step that failed.
    return TratamientoErrores(e, std::nullopt, std::string("AbrirRecordset"));
  });
}

// Each pass picks a file if none is set, builds the string and tries to open. A failure either
// changes the file or the password part and loops, or shows the error and returns. gConnString is
// written only after success, and gOpenFlag stays False on every other way out.
void DB_Dll::OpenLocalADODB(const std::string& ConnString, const std::string& CadenaID,
                            const std::string& CadenaPWD) {
  std::string parte_clave;  // database password part of the next attempt
  bool clave_guardada_usada = false;
  gOpenFlag = false;

  // Returns false when the user left the file dialog without choosing.
  auto elige_archivo = [&]() -> bool {
    vexo2::DialogoArchivo& dialogo = CmdDlg();
    dialogo.TituloDialogo = "Buscar Base de Datos";
    dialogo.Filtro = "Base de Datos de Microsoft Access |*.MDB";
    dialogo.MostrarAbrir();
    gDBName = dialogo.NombreArchivo;
    return !dialogo.AjusteDialogo;
  };

  for (;;) {
    if (basic::Trim(gDBName).empty() && !elige_archivo()) return;
    // Started afresh on each pass, so a newly chosen gDBName takes effect and password parts from
    // earlier attempts do not pile up.
    std::string cadena = ConnString;
    if (cadena.empty()) {
      cadena = "PROVIDER=" + gProveedor + ";" + "Data Source =" + Valor(gDBName) + ";" + CadenaID +
               "=" + Valor(gUsuario) + ";" + CadenaPWD + "=" + Valor(gUserPassWord) + ";" +
               gExtended;
    }
    cadena += parte_clave;
    adodb::Connection& cnn = gCnn();
    try {
      cnn.Errors().Clear();
      cnn.Open(cadena, "", "", adodb::adOptionUnspecified);
      gConnString = cadena;
      gOpenFlag = true;
      return;
    } catch (const RuntimeError& e) {
      std::string estado = cnn.Errors().Count() > 0 ? cnn.Errors()[0].SQLState() : "";
      // The embedded engine gives no Jet state: a file that is not there
      // reads as "file not found".
      std::error_code sin_error;
      // The error_code overload does not throw; a path that cannot be examined counts as missing.
      // State 3031 is exempt, so a refused password still reaches its own branch below.
      if (estado != "3031" && !std::filesystem::exists(gDBName, sin_error)) estado = "3024";
      if (estado == "3024" || estado == "3044" || estado == "3051") {
        // The choice replaces gDBName, and the next pass builds its string from it.
        if (!elige_archivo()) return;
        continue;
      }
      if (estado == "3031") {
        // A stored password is tried once; after that the user is asked, and
        // an empty answer gives up.
        if (LeeBooleano(gIgnoraPassWord) && !clave_guardada_usada) {
          clave_guardada_usada = true;
          parte_clave = "Jet OLEDB:Database Password=" + gUserPassWord + ";";
          continue;
        }
        const std::string clave =
            ui::GetPrompts().InputBox("ingrese el password:", "Password Access");
        if (!clave.empty()) {
          // Assigned, not appended, so a typed password replaces the stored one tried before. A
          // wrong one brings the loop back to the question.
          parte_clave = " Jet OLEDB:Database Password=" + clave + ";";
          continue;
        }
      }
      // Reached by the states not handled above and by an empty password answer.
      ui::GetPrompts().MsgBox(std::to_string(e.Number()) + "  " + e.Description(), ui::kCritical,
                              "");
      return;
    }
  }
}

DB_Dll& gDB_Dll() {
  // Held by pointer and not deleted, so no destructor runs at program end and other static objects
  // can still use the instance while they are destroyed. The accessors below work the same way,
  // each with its own instance and therefore its own connection and parameters.
  static DB_Dll* instancia = new DB_Dll();
  return *instancia;
}

DB_Dll& gDB_Estadisticas() {
  static DB_Dll* instancia = new DB_Dll();
  return *instancia;
}

DB_Dll& gDB_Remota() {
  static DB_Dll* instancia = new DB_Dll();
  return *instancia;
}

DB_Dll& gDB_UDBC() {
  static DB_Dll* instancia = new DB_Dll();
  return *instancia;
}

}  // namespace data
