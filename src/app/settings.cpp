#include "app/settings.h"

#include <functional>
#include <vector>

#include "app/error_handler.h"
#include "app/globals.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/vexo2/funciones.h"

namespace app {

namespace {

// The settings table's own name: the statistics connection always uses it,
// the main connection when gTablaConfiguracion has not been set.
const char kTablaConfiguracion[] = "TA_CONFIGURACION";

std::string Texto(const basic::Variant& valor) {
  return vexo2::gFunciones().ConvertirATexto(valor);
}

// The look-up shared by Cfg and CfgKD, from the statement on: reads VALOR and
// valoraux of the first row, " " when there is none. `manejador` decides what
// a failing step leads to.
std::string LeerClave(data::DB_Dll& db, const std::string& clave, std::string sql,
                      std::string& valorAux, const basic::StepHandler& manejador) {
  std::string resultado;
  std::string aux;
  bool hayFila = false;
  bool auxLeido = false;
  adodb::Recordset rs;
  const std::string claveRecortada = basic::Trim(clave);
  const basic::StepsResult fin = basic::RunSteps(
      {
          [&] {
            if (basic::EqualsNoCase(claveRecortada, "[FECHA HASTA]") ||
                basic::EqualsNoCase(claveRecortada, "[FECHA DESDE]")) {
              sql = basic::ToUpper(sql);
            }
          },
          [&] {
            db.AbrirRecordset(sql, rs, nullptr, adodb::adOpenForwardOnly, adodb::adLockReadOnly,
                              adodb::adOptionUnspecified, true);
          },
          [&] {
            hayFila = !rs.Bof();
            if (!hayFila) {
              resultado = " ";
              aux.clear();
              auxLeido = true;
            }
          },
          [&] {
            if (hayFila) resultado = Texto(rs.Fields()["Valor"].Value());
          },
          [&] {
            if (hayFila) {
              aux = Texto(rs.Fields()["ValorAux"].Value());
              auxLeido = true;
            }
          },
          [&] { db.CierraRecordset(rs); },
          [&] {
            if (basic::EqualsNoCase(clave, "THEME") && basic::Trim(resultado).empty()) {
              resultado = "1";
            }
          },
      },
      manejador);
  if (!fin.completed) {
    try {
      db.CierraRecordset(rs);
    } catch (const std::exception&) {
    }
    return "";
  }
  if (auxLeido) valorAux = aux;
  return resultado;
}

// The write shared by GrabaDfg and GrabaCfgKD. Every failing step is passed
// over, so a failed open or Update leaves the table as it was.
void GrabarClave(data::DB_Dll& db, const std::string& sql, const std::string& clave,
                 const basic::Variant& valor, const std::string& valorAux, bool politicaNegocio,
                 const std::string& grupo, bool recortar, bool recortarAux, bool borrar) {
  adodb::Recordset rs;
  bool escribir = false;
  auto campo = [&](const char* nombre, const basic::Variant& v) {
    return [&rs, &escribir, nombre, v] {
      if (escribir) rs.Fields()[nombre].SetValue(v);
    };
  };
  const basic::Variant valorTexto =
      recortar && !valor.IsNull() ? basic::Variant(basic::Trim(Texto(valor))) : valor;
  std::vector<std::function<void()>> pasos = {
      [&] {
        db.AbrirRecordset(sql, rs, &db.gCnn(), adodb::adOpenDynamic, adodb::adLockOptimistic,
                          adodb::adOptionUnspecified, true);
      },
      [&] {
        if (rs.Bof()) {
          // Deleting a key that has no row leaves the table alone.
          if (borrar) return;
          rs.AddNew();
          escribir = true;
        } else if (borrar) {
          rs.Delete();
        } else {
          rs.MoveFirst();
          escribir = true;
        }
      },
      campo("Grupo", Texto(grupo)),
      campo("Clave", Texto(basic::ToUpper(basic::Trim(clave)))),
      campo("Valor", Texto(valorTexto)),
      campo("PoliticaNegocio", Texto(politicaNegocio)),
  };
  if (!valorAux.empty()) {
    pasos.push_back(campo("valoraux", recortarAux ? basic::Trim(valorAux) : valorAux));
  }
  pasos.push_back([&] {
    if (escribir) rs.Update();
  });
  pasos.push_back([&] { db.CierraRecordset(rs); });
  // A setting that could not be written is not lost without a trace: the
  // error log keeps what failed.
  basic::RunSteps(pasos, [&clave](const basic::RuntimeError& error, size_t) {
    RegistrarErrorEnLog(
        basic::RuntimeError(error.Number(),
                            "No se guardó el valor de " + clave + ": " + error.Description(),
                            error.Source()),
        std::string("GrabaDfg"), 0);
    return basic::kAnswerIgnore;
  });
}

}  // namespace

std::string SentenciaCfg(const std::string& clave, const std::string& grupo) {
  const std::string& tabla = basic::Trim(gTablaConfiguracion).empty()
                                 ? std::string(kTablaConfiguracion)
                                 : gTablaConfiguracion;
  std::string sql = "SELECT VALOR, valoraux FROM " + tabla + " with(nolock)  WHERE CLAVE = '" +
                    basic::Trim(clave) + "'";
  if (!basic::EqualsNoCase(grupo, "DATOS")) sql += " AND GRUPO ='" + grupo + "'";
  return sql;
}

std::string Cfg(const std::string& clave, std::string& valorAux, const std::string& grupo) {
  data::DB_Dll& db = data::gDB_Dll();
  if (!db.gOpenFlag) return "";
  if (basic::Trim(gTablaConfiguracion).empty()) gTablaConfiguracion = kTablaConfiguracion;
  const std::string sql = SentenciaCfg(clave, grupo);
  // Cfg never repeats a failed step: Ignore goes on, anything else leaves.
  const basic::StepHandler reportar = ReportarErrorEnPasos("Cfg");
  return LeerClave(
      db, clave, sql, valorAux, [&reportar](const basic::RuntimeError& error, size_t paso) {
        return reportar(error, paso) == basic::kAnswerIgnore ? basic::kAnswerIgnore : 0;
      });
}

std::string Cfg(const std::string& clave) {
  std::string valorAux;
  return Cfg(clave, valorAux, "DATOS");
}

void GrabaDfg(const std::string& clave, const basic::Variant& valor, const std::string& valorAux,
              bool politicaNegocio, const std::string& grupo, bool recortar, bool borrar) {
  // Before start-up or a first Cfg has named the table, the same default as Cfg.
  if (basic::Trim(gTablaConfiguracion).empty()) gTablaConfiguracion = kTablaConfiguracion;
  std::string sql =
      "SELECT * FROM " + gTablaConfiguracion + " with(nolock)  WHERE CLAVE = '" + clave + "'";
  if (!basic::EqualsNoCase(grupo, "DATOS")) sql += " AND GRUPO = '" + grupo + "'";
  GrabarClave(data::gDB_Dll(), sql, clave, valor, valorAux, politicaNegocio, grupo, recortar,
              recortar, borrar);
}

std::string CfgKD(const std::string& clave, std::string& valorAux) {
  const std::string sql = std::string("SELECT VALOR, valoraux FROM ") + kTablaConfiguracion +
                          " with(nolock)  WHERE CLAVE = '" + basic::Trim(clave) + "'";
  return LeerClave(data::gDB_Estadisticas(), clave, sql, valorAux, ReportarErrorEnPasos("CfgKD"));
}

std::string CfgKD(const std::string& clave) {
  std::string valorAux;
  return CfgKD(clave, valorAux);
}

void GrabaCfgKD(const std::string& clave, const basic::Variant& valor, const std::string& valorAux,
                bool politicaNegocio, const std::string& grupo, bool recortar) {
  const std::string sql = std::string("SELECT * FROM ") + kTablaConfiguracion +
                          " with(nolock)  WHERE CLAVE = '" + clave + "'";
  GrabarClave(data::gDB_Estadisticas(), sql, clave, valor, valorAux, politicaNegocio, grupo,
              recortar, true, false);
}

}  // namespace app
