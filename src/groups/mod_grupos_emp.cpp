#include "groups/mod_grupos_emp.h"

#include <array>
#include <functional>
#include <vector>

#include "app/audit_rows.h"
#include "app/error_handler.h"
#include "app/login.h"
#include "app/routines.h"
#include "app/secondary_connections.h"
#include "app/settings.h"
#include "data/db_dll.h"
#include "data/sql_text.h"
#include "groups/conexion_grupo.h"
#include "groups/tablas_grupo.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/constants.h"
#include "platform/adodb/errors.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/seams.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/ui/lbf_ctrl_display.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/funciones.h"

namespace groups {

namespace {

using basic::EqualsNoCase;
using basic::RuntimeError;
using basic::Variant;

constexpr const char* kRutina = "ActualizaGEmpresas";
constexpr const char* kAvisoOperador = "Aviso al operador";
constexpr const char* kCRLF = "\r\n";

// Ends the work on one target once its failure is told and recorded.
struct FinDestino {};

std::string Texto(const Variant& valor) { return vexo2::gFunciones().ConvertirATexto(valor); }

// The value of a column as the literal of its own type. A Boolean column
// that holds text reads it as the suite always has: empty is false, anything
// else by ValorLogico with true as default.
std::string Literal(const adodb::Field& campo) {
  const Variant& valor = campo.Value();
  if (campo.Type() == adodb::adBoolean && valor.IsString()) {
    std::string texto = valor.AsString();
    if (texto.empty()) return "0";
    return app::ValorLogico(texto, true) ? "1" : "0";
  }
  return data::SqlLiteral(valor);
}

bool Permite(const std::string& permisos, size_t tipo) {
  return permisos.size() > tipo && permisos[tipo] == '1';
}

// Tables read on a target as the real table whatever the login: restricted
// users would otherwise read their synonyms.
bool LeeTablaReal(const std::string& tabla) {
  for (const char* real :
       {"MA_CUENTAS", "V_TA_DEPOSITO", "MV_ASIENTOS", "V_TA_FAMILIAS", "V_TA_CAJAS"}) {
    if (EqualsNoCase(tabla, real)) return true;
  }
  return false;
}

// Columns the UPDATE neither compares nor sets.
bool FueraDeActualizacion(const std::string& columna) {
  for (const char* fuera : {"ID", "IMAGE", "OBSERVACIONES", "DescripcionAdicional"}) {
    if (EqualsNoCase(columna, fuera)) return true;
  }
  return false;
}

// The first error of a connection, as number and description (0 and "" when
// it has none).
std::pair<long, std::string> PrimerError(data::DB_Dll& db) {
  adodb::Errors& errores = db.gCnn().Errors();
  if (errores.Count() == 0) return {0, ""};
  return {errores[0].NativeError(), errores[0].Description()};
}

struct PuntoDeVenta {
  std::string servidor, base, usuario, codigo, descripcion;
  bool exceptuado = false;
};

// What one call carries from target to target.
class Replicacion {
 public:
  Replicacion(std::string tabla, int32_t operacion, std::string clausula)
      : tabla_(std::move(tabla)), operacion_(operacion), clausula_(std::move(clausula)) {}

  bool Terminada() const { return terminada_; }

  void PuntosDeVenta();
  void Grupo();

 private:
  void Destino(const std::string& permisos, std::string servidor, std::string base,
               std::string usuario);
  // The AUX_ERR row of a failed target: its Proceso is the program and the
  // target's server, and its description names the database as well.
  void Registrar(const std::string& servidor, const std::string& base, const std::string& sentencia,
                 long numero, const std::string& descripcion) {
    std::string proceso = app::NombreEjecutable() + "/" + servidor;
    app::GrabarErrorAuxErr(sentencia, proceso, numero, proceso + " (" + base + "): " + descripcion);
  }
  // Runs steps of the call itself (not of a target): Retry repeats, Ignore
  // leaves this phase, any other answer ends the call.
  bool Pasos(const std::vector<std::function<void()>>& pasos) {
    const auto handler = [&](const RuntimeError& e, size_t) -> int {
      const int respuesta = app::ReportarError(e, app::kBotonesReportarError, kRutina);
      if (respuesta == basic::kAnswerRetry) return respuesta;
      if (respuesta != basic::kAnswerIgnore) terminada_ = true;
      return 0;
    };
    return basic::RunSteps(pasos, handler).completed;
  }

  std::string tabla_;
  int32_t operacion_;
  std::string clausula_;
  bool terminada_ = false;
};

void Replicacion::PuntosDeVenta() {
  const DestinoPuntoDeVenta destino = DestinoEnPuntosDeVenta(tabla_);
  if (!destino.enviar) return;
  data::DB_Dll& principal = data::gDB_Dll();
  std::vector<PuntoDeVenta> puntos;
  adodb::Recordset tpv;
  const bool leidos = Pasos({
      [&] {
        principal.AbrirRecordset(
            "SELECT * FROM V_TA_TPV  with(nolock)  WHERE INTERNET = 0 AND BAJA = 0 ORDER BY "
            "CODIGO ",
            tpv, nullptr, adodb::adOpenForwardOnly, adodb::adLockReadOnly);
      },
      [&] {
        if (tpv.State() != adodb::adStateOpen) return;
        for (; !tpv.Eof(); tpv.MoveNext()) {
          adodb::Fields& f = tpv.Fields();
          PuntoDeVenta p{Texto(f["Server"].Value()), Texto(f["Dbname"].Value()),
                         Texto(f["Usuario"].Value()), Texto(f["Codigo"].Value()),
                         Texto(f["Descripcion"].Value())};
          if (!destino.columnaExcepcion.empty()) {
            const Variant& excepcion = f[destino.columnaExcepcion].Value();
            // Null counts as false.
            p.exceptuado = !excepcion.IsNull() && !excepcion.IsEmpty() && excepcion.ToBool();
          }
          puntos.push_back(std::move(p));
        }
      },
  });
  principal.CierraRecordset(tpv);
  if (!leidos) return;

  data::DB_Dll& remota = data::gDB_Remota();
  for (PuntoDeVenta& p : puntos) {
    if (terminada_) return;
    if (p.exceptuado) continue;
    // The reachability test. A blank server or database would send the test
    // to the maker's remote server instead of the point's own.
    bool conectado = false;
    if (!basic::Trim(p.servidor).empty() && !basic::Trim(p.base).empty()) {
      std::string servidor = p.servidor;
      std::string base = p.base, usuario = p.base, clave = p.base;
      remota.gCnn().SetConnectionTimeout(kTiempoConexionDestino);
      conectado = app::ConectarBaseRemota(servidor, base, usuario, clave, p.codigo, "", true);
    }
    const std::string servidor = app::ObtenerNombreServidor(basic::Trim(p.servidor));
    if (!conectado) {
      const std::string mensaje = "No se pudo conectar al Punto de ventas " + p.descripcion;
      const auto [numero, descripcion] = PrimerError(remota);
      Registrar(servidor, p.base, "", numero,
                descripcion.empty() ? mensaje : mensaje + ": " + descripcion);
      ui::GetPrompts().MsgBox(mensaje, ui::kInformation, kAvisoOperador);
      continue;
    }
    // The connection served only as the test.
    try {
      remota.gCnn().Close();
    } catch (const RuntimeError&) {
    }
    remota.gOpenFlag = false;
    Destino("111", servidor, p.base, p.usuario);
  }
}

void Replicacion::Grupo() {
  bool delGrupo = false;
  std::string permisos, servidor, base, usuario;
  const bool leidos = Pasos({
      [&] { delGrupo = EsTablaDelGrupo(tabla_); },
      [&] {
        if (!delGrupo) return;
        permisos = app::Cfg("GRP_Tipos");
        servidor = app::Cfg("GRP_Server");
        base = app::Cfg("GRP_Base");
        usuario = app::Cfg("GRP_User");
      },
  });
  if (!leidos || !delGrupo) return;
  Destino(permisos, servidor, base, usuario);
}

void Replicacion::Destino(const std::string& permisos, std::string servidor, std::string base,
                          std::string usuario) {
  data::DB_Dll& principal = data::gDB_Dll();
  data::DB_Dll& grupo = gDB_Grupo();
  std::string columnas;
  std::string sentencia;
  adodb::Recordset copia;  // the target's copy of the row
  bool existe = false;

  // A failed statement on the target: told, recorded, and the target left.
  auto fallaInsert = [&] {
    const auto [numero, descripcion] = PrimerError(grupo);
    Registrar(servidor, base, sentencia, numero, descripcion);
    ui::gDisplay().CartelCerrar();
    ui::GetPrompts().MsgBox("Error en base de datos " + descripcion, ui::kInformation, "Atencion");
    throw FinDestino{};
  };
  auto fallaActualizacion = [&] {
    const auto [numero, descripcion] = PrimerError(grupo);
    Registrar(servidor, base, sentencia, numero, descripcion);
    ui::gDisplay().CartelCerrar();
    ui::GetPrompts().MsgBox(descripcion + kCRLF + "No se pudo actualizar la base de datos " + base +
                                " Server: " + servidor,
                            ui::kCritical, "Atención");
    throw FinDestino{};
  };
  // A read the data layer could not open: it has told the operator already.
  auto abrir = [&](data::DB_Dll& db, const std::string& sql, adodb::Recordset& filas) {
    sentencia = sql;
    db.AbrirRecordset(sql, filas, nullptr, adodb::adOpenForwardOnly, adodb::adLockReadOnly);
    if (filas.State() == adodb::adStateOpen) return;
    const auto [numero, descripcion] = PrimerError(db);
    Registrar(servidor, base, sql, numero, descripcion);
    throw FinDestino{};
  };

  auto insertar = [&] {
    adodb::Recordset fuente;
    abrir(principal,
          "SELECT " + columnas + " FROM [" + principal.gDBName + "].DBO." + tabla_ + clausula_,
          fuente);
    std::string valores;
    const bool vacia = fuente.Eof();
    for (; !fuente.Eof(); fuente.MoveNext()) {
      // Every row rebuilds the list: the last one is written.
      valores.clear();
      adodb::Fields& campos = fuente.Fields();
      for (long i = 0; i < campos.Count(); ++i) {
        valores += (i == 0 ? "" : ",") + Literal(campos[i]);
      }
      basic::DoEvents();
    }
    const std::string lectura = sentencia;
    principal.CierraRecordset(fuente);
    if (vacia) {
      // Nothing to copy: the row has left the main database since it was saved.
      const std::string descripcion =
          "No se encontró la fila de " + tabla_ + " en la base " + principal.gDBName;
      Registrar(servidor, base, lectura, 0, descripcion);
      ui::gDisplay().CartelCerrar();
      ui::GetPrompts().MsgBox("Error en base de datos " + descripcion, ui::kInformation,
                              "Atencion");
      throw FinDestino{};
    }
    sentencia = "INSERT INTO " + tabla_ + "(" + columnas + ") " + " VALUES (" + valores + ")";
    grupo.EjecutaConsultaSQL(sentencia);
    if (grupo.gCnn().Errors().Count() > 0) fallaInsert();
  };

  auto actualizar = [&] {
    adodb::Recordset fuente;
    abrir(principal, "SELECT * FROM  " + tabla_ + clausula_, fuente);
    std::string lista;
    if (!fuente.Eof()) {
      adodb::Fields& destino = copia.Fields();
      for (long i = 0; i < destino.Count(); ++i) {
        const std::string& nombre = destino[i].Name();
        if (FueraDeActualizacion(nombre)) continue;
        const std::string nuevo = Literal(fuente.Fields()[nombre]);
        if (Literal(destino[i]) == nuevo) continue;
        lista += nombre + "=" + nuevo + "  , ";
      }
    }
    principal.CierraRecordset(fuente);
    if (lista.empty()) return;
    lista = basic::Trim(lista);
    lista.pop_back();
    sentencia = "UPDATE " + tabla_ + " SET " + lista + clausula_;
    grupo.EjecutaConsultaSQL(sentencia);
    if (grupo.gCnn().Errors().Count() > 0) fallaActualizacion();
  };

  const std::vector<std::function<void()>> pasos = {
      [&] {
        sentencia.clear();
        ConectarEmpresaGrupo(servidor, base, usuario);
        if (grupo.gOpenFlag) return;
        // The data layer has shown why; the target gets nothing.
        const auto [numero, descripcion] = PrimerError(grupo);
        Registrar(servidor, base, "", numero,
                  "No se pudo conectar a la base de datos " + base +
                      (descripcion.empty() ? "" : ": " + descripcion));
        throw FinDestino{};
      },
      [&] {
        std::string tipos;
        columnas = VerificaCampos(SinPrefijoAdmin(tabla_), grupo, "ID", "IMAGEN", "TRANSMISION",
                                  "RECEPCION", false, tipos, "OBSERVACIONES");
        if (columnas.empty() && (operacion_ == 1 || operacion_ == 2)) {
          throw RuntimeError(basic::err::kNoSuchTable, "La tabla " + tabla_ +
                                                           " no existe en la base de datos " +
                                                           base + " Server: " + servidor);
        }
      },
      [&] {
        if (operacion_ != 1 && operacion_ != 2) return;
        const std::string nombre = LeeTablaReal(tabla_) ? "@admin_" + tabla_ : tabla_;
        abrir(grupo, "SELECT * FROM " + nombre + clausula_, copia);
        existe = !copia.Eof();
      },
      [&] {
        if (operacion_ == 1 || operacion_ == 2) {
          if (!existe && Permite(permisos, 0)) insertar();
          if (existe && Permite(permisos, 1)) actualizar();
        } else if (operacion_ == 3 && Permite(permisos, 2)) {
          sentencia = "DELETE " + tabla_ + clausula_;
          grupo.EjecutaConsultaSQL(sentencia);
          if (grupo.gCnn().Errors().Count() > 0) fallaActualizacion();
        }
      },
  };
  try {
    basic::RunSteps(pasos, [&](const RuntimeError& e, size_t) -> int {
      const int respuesta = app::ReportarError(e, app::kBotonesReportarError, kRutina);
      if (respuesta == basic::kAnswerRetry) return respuesta;
      // Ignore gives this target up; any other answer ends the call.
      Registrar(servidor, base, sentencia, e.Number(), e.Description());
      if (respuesta != basic::kAnswerIgnore) terminada_ = true;
      return 0;
    });
  } catch (const FinDestino&) {
  }
  grupo.CierraRecordset(copia);
}

// The selection: the caller's condition (whole when it holds WHERE), then
// one comparison per key value given.
std::string Clausula(const std::string& condicion, const std::array<std::string, 6>& valores,
                     const std::array<std::string, 8>& claves) {
  std::string clausula;
  if (!basic::Trim(condicion).empty()) {
    clausula = data::ContieneTexto(condicion, "WHERE ") ? condicion : " WHERE " + condicion;
    if (clausula.front() != ' ') clausula = " " + clausula;
  }
  for (size_t i = 0; i < valores.size(); ++i) {
    if (basic::Trim(valores[i]).empty()) continue;
    clausula += (clausula.empty() ? " WHERE " : " AND ") + claves[i] + " = " + valores[i];
  }
  return clausula;
}

}  // namespace

void ActualizaGEmpresas(std::string& Tabla, int32_t Operacion, const std::string& Valor1,
                        const std::string& Valor2, const std::string& Valor3,
                        const std::string& Valor4, const std::string& Valor5,
                        const std::string& Valor6, const std::string& CondicionAdicional,
                        const std::string&, int16_t) {
  Tabla = SinPrefijoAdmin(Tabla);
  if (Operacion < 1 || Operacion > 3) return;

  const std::array<std::string, 6> valores = {Valor1, Valor2, Valor3, Valor4, Valor5, Valor6};
  const std::array<std::string, 8> claves = CamposClave(Tabla);
  bool seleccion = !basic::Trim(CondicionAdicional).empty();
  bool claveFaltante = false;
  for (size_t i = 0; i < valores.size(); ++i) {
    if (basic::Trim(valores[i]).empty()) continue;
    seleccion = true;
    claveFaltante = claveFaltante || claves[i].empty();
  }
  const std::string clausula = Clausula(CondicionAdicional, valores, claves);
  if (!seleccion || claveFaltante) {
    // Without a key the statements would reach every row of every target.
    const std::string mensaje = "No se puede replicar " + Tabla + " sin clave ni condición.";
    std::string proceso;
    app::GrabarErrorAuxErr(Tabla + clausula, proceso, basic::err::kInvalidProcedureCall, mensaje);
    ui::GetPrompts().MsgBox(mensaje, ui::kInformation, kAvisoOperador);
    return;
  }

  Replicacion replicacion(Tabla, Operacion, clausula);
  replicacion.PuntosDeVenta();
  if (replicacion.Terminada()) return;
  replicacion.Grupo();
}

}  // namespace groups
