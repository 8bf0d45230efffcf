#include "app/login.h"

#include <cstdio>
#include <vector>

#include "app/audit_rows.h"
#include "app/error_handler.h"
#include "app/routines.h"
#include "app/script_runner.h"
#include "data/campo_valor.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "data/sql_text.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/seams.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/vexo2/funciones.h"
#include "platform/vexo2/sistema.h"

namespace app {

namespace {

// The suite's main menu program: it records no access of its own.
const char kMenuPrincipal[] = "DORVIAL";
// The database login that all programs of the suite share for reports.
const char kUsuarioReportes[] = "NBKYEXYMRG NSTAIJ SN";

// How the task check treats the name of a program of the suite.
enum class Alias { Reemplazar, SinBusqueda, Terminar };
struct EntradaAlias {
  const char* programa;
  Alias trato;
  const char* reemplazo;  // the name the menu grants the task under (Reemplazar)
};
// The suite's programs that the menu knows under another name, that have no
// task of their own, or that record nothing. This program is looked up under
// its own name.
const std::vector<EntradaAlias>& TablaAlias() {
  static const std::vector<EntradaAlias> tabla;
  return tabla;
}

// The moment of the access as FormatoFecha and FormatoHora write it:
// "dd/mm/yy hh:mm".
std::string FechaHoraAcceso() {
  const basic::Date d = basic::GetClock().Now();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d %02d:%02d", d.day(), d.month(), d.year() % 100,
                d.hour(), d.minute());
  return buf;
}

}  // namespace

bool ValidarUsuario(const std::string& usuario, const std::string& clave) {
  data::DB_Dll& db = data::gDB_Dll();
  // The database login itself is vouched for by the connection. An empty
  // name never stands for it.
  if (!basic::Trim(usuario).empty() && basic::EqualsNoCase(usuario, db.gDBName)) {
    data::gUsuarioActual = usuario;
    return true;
  }
  // Typed names reach the statement only as literals (quotes doubled).
  const std::string sql = "SELECT * FROM TA_USUARIOS WHERE NOMBRE = " +
                          data::SqlValue(basic::Trim(usuario), data::kTipoTexto) +
                          " AND (SISTEMA = 'dorvial' OR SISTEMA = 'VEXO')";
  // A users table that cannot be read is no wrong password: the error goes
  // to the caller (start-up ends with it), not to the data layer's box.
  adodb::Recordset rs;
  rs.Open(db.SS_TSinonimos(sql), db.gCnn());
  bool valido = false;
  if (!rs.Bof()) {
    data::gUsuarioActual = usuario;
    const vexo2::Funciones& f = vexo2::gFunciones();
    const std::string guardada =
        f.DecodificarClave(f.ConvertirATexto(rs.Fields()["Password"].Value()));
    valido = basic::EqualsNoCase(guardada, clave);
  }
  db.CierraRecordset(rs);
  return valido;
}

void ControlarAccesoTarea(const std::string& tarea) {
  data::DB_Dll& db = data::gDB_Dll();
  const std::string programa = NombreEjecutable();
  std::string proceso = tarea.empty() ? programa : tarea;
  std::string nombreTarea;
  bool buscar = true;

  for (const EntradaAlias& e : TablaAlias()) {
    if (!basic::EqualsNoCase(proceso, e.programa)) continue;
    if (e.trato == Alias::Terminar) return;
    if (e.trato == Alias::SinBusqueda) buscar = false;
    if (e.trato == Alias::Reemplazar) proceso = e.reemplazo;
    break;
  }

  adodb::Recordset rs;
  bool hayFila = false;
  bool fallida = false;
  std::vector<std::string> sentencias;
  basic::RunSteps(
      {
          [&] {
            if (data::gUsuarioActual.empty()) data::gUsuarioActual = db.gUsuario;
          },
          [&] {
            if (!buscar) return;
            db.AbrirRecordset(
                std::string("SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , "
                            "TA_MENU.Nombre ") +
                    " FROM TA_TAREAS  with(nolock) INNER JOIN TA_MENU ON TA_TAREAS.TAREA = "
                    "TA_MENU.Clave " +
                    " WHERE (TA_TAREAS.USUARIO = " +
                    data::SqlValue(data::gUsuarioActual + " ", data::kTipoTexto) +
                    ") AND (TA_MENU.Proceso LIKE " +
                    data::SqlValue("%" + proceso + "%", data::kTipoTexto) + ")",
                rs);
          },
          [&] {
            // A look-up that failed leaves the task empty.
            fallida = buscar && rs.State() == adodb::adStateClosed;
            hayFila = buscar && !fallida && !rs.Bof();
          },
          [&] {
            if (fallida) return;
            if (hayFila) {
              nombreTarea = vexo2::gFunciones().ConvertirATexto(rs.Fields()["nombre"].Value());
            } else if (buscar) {
              if (basic::EqualsNoCase(programa, kMenuPrincipal)) {
                nombreTarea = "Menu Principal";
              } else if (basic::EqualsNoCase(db.gDBName, db.gUsuario) ||
                         basic::EqualsNoCase(db.gUsuario, kUsuarioReportes)) {
                nombreTarea = programa;
              }
            }
          },
          [&] {
            if (buscar) db.CierraRecordset(rs);
          },
          [&] {
            if (basic::EqualsNoCase(programa, kMenuPrincipal)) return;
            std::string valores[6] = {
                basic::ToUpper(basic::Trim(vexo2::gSistema().ObtenerNombrePC())),
                basic::ToUpper(basic::Trim(data::gUsuarioActual)),
                basic::ToUpper(basic::Trim(proceso)),
                basic::ToUpper(basic::Trim(nombreTarea)),
                FechaHoraAcceso(),
                data::gUsuarioActual,
            };
            const char* columnas[6] = {"Maquina", "Usuario", "Formulario",
                                       "Tarea",   "Ingreso", "NombreUsuario"};
            for (int i = 0; i < 6; ++i)
              data::AgregarCampoValor(columnas[i], valores[i], "'", i == 0);
            std::string where;
            data::ArmarSentenciaSQL(data::gCamposValores(), sentencias, "Control_Acceso", false,
                                    where, false);
            bool huboError = false;
            long numeroError = 0;
            std::string script, mensaje;
            GActualizarDatoScript(sentencias, huboError, numeroError, false, false, script, mensaje,
                                  true);
            if (huboError) {
              throw basic::RuntimeError(numeroError != 0 ? numeroError : basic::err::kUnspecified,
                                        "No se registró el acceso en Control_Acceso. " + mensaje);
            }
          },
      },
      // Nothing stops start-up here; what failed is kept in the error log.
      [](const basic::RuntimeError& error, size_t) {
        RegistrarErrorEnLog(error, std::string("ControlarAccesoTarea"), 0);
        return basic::kAnswerIgnore;
      });
}

std::string ObtenerNombreServidor(const std::string& servidor) {
  std::string r = servidor;
  const auto barra = r.find('/');
  if (barra != std::string::npos) r = r.substr(barra + 1);
  const auto dosPuntos = r.find(':');
  if (dosPuntos != std::string::npos) r = r.substr(0, dosPuntos);
  return r;
}

}  // namespace app
