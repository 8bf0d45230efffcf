#include "app/secondary_connections.h"

#include <functional>
#include <vector>

#include "app/audit_rows.h"
#include "app/error_handler.h"
#include "app/globals.h"
#include "app/login.h"
#include "app/routines.h"
#include "app/settings.h"
#include "data/db_dll.h"
#include "data/sql_text.h"
#include "platform/adodb/connection.h"
#include "platform/basic/seams.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/vexo2/funciones.h"

namespace app {

namespace {

using namespace cuentas_fijas;

// Cursor location of the secondary connections (client side).
constexpr int32_t kCursorCliente = 3;
// Command time-out of the remote connection, in seconds.
constexpr long kTimeOutRemoto = 360;

// One set of keys of the remote server in the statistics settings: the keys
// read, the keys written when blank, and the defaults.
struct JuegoClaves {
  const char* leer[4];
  const char* grabar[4];
  const char* defecto[4];
};

const JuegoClaves kJuegos[2] = {
    {{"grServer", "grdbname", "gruser", "grpass"},
     {"grserver", "grdbname", "gruser", "grpass"},
     {kServidorRemoto, kBaseRemota, kUsuarioRemoto, kClaveRemota}},
    {{"grServer1", "grdbname1", "gruser1", "grpass1"},
     {"grServer1", "grdbname1", "gruser1", "grpass1"},
     {kServidorRemotoSecundario, kBaseRemota, kUsuarioRemoto, kClaveRemota}},
};

// The executable names whose failed link leaves changes pending for the point
// of sale, with the statement that marks them.
struct Pendiente {
  const char* programa;
  const char* sentencia;
};

const Pendiente kPendientes[] = {
    {"CLIENTES", "UPDATE V_TA_TPV SET PEND_CLIENTES= 1, PEND_PROVEEDORES = 1 WHERE CODIGO = "},
    {"TABLAS", "UPDATE V_TA_TPV SET PEND_TABLAS = 1 WHERE CODIGO = "},
    {"VENDEDORES", "UPDATE V_TA_TPV SET PEND_TABLAS = 1 WHERE CODIGO = "},
    {"ARTICULOS", "UPDATE V_TA_TPV SET PEND_ARTICULOS = 1,PEND_PRECIOS = 1 WHERE CODIGO = "},
    {"ARTICULOSRAPIDO", "UPDATE V_TA_TPV SET PEND_ARTICULOS = 1,PEND_PRECIOS = 1 WHERE CODIGO = "},
    {"LISTAPRECIOS", "UPDATE V_TA_TPV SET PEND_ARTICULOS = 1,PEND_PRECIOS = 1 WHERE CODIGO = "},
    {"EDITORPRECIOS", "UPDATE V_TA_TPV SET PEND_ARTICULOS = 1,PEND_PRECIOS = 1 WHERE CODIGO = "},
};

// Sets the account on the remote object and tries to open it, without a
// message of its own.
void AbrirRemota(const std::string& servidor, const std::string& base, const std::string& usuario,
                 const std::string& clave) {
  data::DB_Dll& remota = data::gDB_Remota();
  remota.gProveedor = data::gDB_Dll().pSQLOLEDB();
  remota.gServidor = ObtenerNombreServidor(basic::Trim(servidor));
  remota.gDBName = basic::Trim(base);
  remota.gUsuario = basic::Trim(usuario);
  remota.gUserPassWord = basic::Trim(clave);
  basic::DoEvents();
  remota.OpenServerADODB(false, kCursorCliente, "", true, false);
}

void PrepararRemotaAbierta() {
  data::DB_Dll& remota = data::gDB_Remota();
  remota.gCnn().SetDefaultDatabase(remota.gDBName);
  remota.gCnn().SetCommandTimeout(kTimeOutRemoto);
}

// 3704 (a closed object) is passed over silently; any other error asks the
// operator, and only Retry goes on (repeating the failing step).
int ManejarErrorRemota(const basic::RuntimeError& error, size_t) {
  if (error.Number() == basic::err::kObjectClosed) return basic::kAnswerIgnore;
  const int respuesta = ReportarError(error, 5, std::string("Conexion Base Remota"));
  return respuesta == basic::kAnswerRetry ? basic::kAnswerRetry : 0;
}

// The lock wait when the statistics settings name none.
constexpr int16_t kTimeOutBloqueo = static_cast<int16_t>(adodb::kLockTimeoutDefault);

}  // namespace

void AbrirBaseEstadisticas() {
  data::DB_Dll& est = data::gDB_Estadisticas();
  gTimeOut = 90;
  gTimeOutBloqueo = kTimeOutBloqueo;
  basic::RunSteps({
                      [&] {
                        if (est.gOpenFlag) est.gCnn().Close();
                      },
                      [&] {
                        est.gProveedor = data::gDB_Dll().pSQLOLEDB();
                        est.gServidor = data::gDB_Dll().gServidor;
                        est.gDBName = kBaseEstadisticas;
                        est.gUsuario = kUsuarioEstadisticas;
                        est.gUserPassWord = kClaveEstadisticas;
                      },
                      [&] { est.OpenServerADODB(false, kCursorCliente, "", true, false); },
                      [&] {
                        if (est.gOpenFlag) est.gCnn().SetDefaultDatabase(kBaseEstadisticas);
                      },
                      [&] {
                        if (est.gOpenFlag) gTimeOut = NumeroEntero16(CfgKD("TimeOut"));
                      },
                      [&] {
                        if (!est.gOpenFlag) return;
                        const int16_t bloqueo = NumeroEntero16(CfgKD("TimeOutBloqueo"));
                        if (bloqueo > 0) gTimeOutBloqueo = bloqueo;
                      },
                      [&] {
                        // A row holding 0 stands for the default of 90 seconds.
                        if (est.gOpenFlag && gTimeOut == 0) {
                          GrabaCfgKD("TimeOut", basic::Variant(gTimeOut), "", false, "BaseDeDatos",
                                     true);
                        }
                      },
                  },
                  basic::IgnoreAll);
  if (gTimeOut == 0) gTimeOut = 90;
}

bool ConectarBaseRemota(std::string& servidor, std::string& baseDatos, std::string& usuario,
                        std::string& claveUsuario, const std::string& codigoTerminal,
                        const std::string& puerto, bool) {
  if (basic::Trim(puerto) == "3306") return false;
  data::DB_Dll& remota = data::gDB_Remota();
  bool abierta = false;

  if (!basic::RunSteps({[&] {
                         if (remota.gOpenFlag) remota.gCnn().Close();
                       }},
                       ManejarErrorRemota)
           .completed) {
    return false;
  }

  if (basic::Trim(servidor).empty()) {
    for (const JuegoClaves& juego : kJuegos) {
      std::string valores[4];
      std::vector<std::function<void()>> pasos;
      for (int i = 0; i < 4; ++i) {
        pasos.push_back([&, i] { valores[i] = CfgKD(juego.leer[i]); });
      }
      for (int i = 0; i < 4; ++i) {
        pasos.push_back([&, i] {
          if (basic::Trim(valores[i]).empty()) {
            GrabaCfgKD(juego.grabar[i], basic::Variant(juego.defecto[i]), "", false, "DATOS", true);
            valores[i] = juego.defecto[i];
          }
        });
      }
      pasos.push_back([&] { AbrirRemota(valores[0], valores[1], valores[2], valores[3]); });
      pasos.push_back([&] {
        abierta = remota.gOpenFlag;
        if (abierta) PrepararRemotaAbierta();
      });
      if (!basic::RunSteps(pasos, ManejarErrorRemota).completed) return false;
      if (abierta) {
        gServidorRemoto = valores[0];
        gBaseRemota = valores[1];
        gUsuarioRemoto = valores[2];
        gClaveRemota = valores[3];
        return true;
      }
    }
    return false;
  }

  // Connection from the arguments: the point of sale's link state is kept in
  // the main database. Codes are in their four-character stored form.
  // The code reaches the statements only as a literal, so a quote in it
  // cannot change them.
  const std::string codigo =
      codigoTerminal.empty() ? "" : vexo2::gFunciones().PrepararTexto(codigoTerminal, 4);
  const std::string literal = data::SqlValue(codigo, data::kTipoTexto);
  std::vector<std::function<void()>> pasos = {
      [&] { AbrirRemota(servidor, baseDatos, usuario, claveUsuario); },
      [&] {
        abierta = remota.gOpenFlag;
        if (abierta) PrepararRemotaAbierta();
      },
      [&] {
        if (abierta && !codigo.empty()) {
          data::gDB_Dll().EjecutaConsultaSQL("UPDATE V_TA_TPV SET CONECTADO = 1 WHERE CODIGO = " +
                                             literal);
        }
      },
      [&] {
        if (!abierta && !codigo.empty()) {
          data::gDB_Dll().EjecutaConsultaSQL(
              "UPDATE V_TA_TPV SET CONECTADO = 0, ULTIMA_DETECCION = '" +
              basic::FormatDate(ObtenerFechaServidor()) + "' WHERE CODIGO = " + literal);
        }
      },
      [&] {
        if (abierta || codigo.empty()) return;
        const std::string programa = NombreEjecutable();
        for (const Pendiente& p : kPendientes) {
          if (basic::EqualsNoCase(programa, p.programa)) {
            data::gDB_Dll().EjecutaConsultaSQL(std::string(p.sentencia) + literal);
            break;
          }
        }
      },
  };
  if (!basic::RunSteps(pasos, ManejarErrorRemota).completed) return false;
  return abierta;
}

}  // namespace app
