#include "query/lib_cls_cons3.h"

#include <cfenv>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/settings.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/ui/prompts.h"
#include "query/lib_frm_cons3.h"
#include "query/lib_frm_cons3_tree.h"
#include "query/mascaras.h"

namespace query {

namespace {

MostrarFormulario& Mostrador() {
  static MostrarFormulario mostrar;
  return mostrar;
}

void Mostrar(QDialog& form) {
  if (Mostrador()) {
    Mostrador()(form);
  } else {
    form.exec();
  }
}

bool Contiene(const std::string& texto, std::string_view buscado) {
  return basic::ToLower(texto).find(basic::ToLower(buscado)) != std::string::npos;
}

// The columns of the tables listed by their own columns, in the table's
// order, as the one-row statement gave them on the connection that gave
// them: a later look-up of the same table takes them from here and sends no
// statement of its own. Another connection starts afresh.
struct ColumnasConocidas {
  std::weak_ptr<adodb::detail::ConnectionCore> conexion;
  std::unordered_map<std::string, std::vector<std::string>> tablas;
};

// The columns of `tabla` (nullopt when its one-row statement cannot be
// opened); failures reach the caller.
std::optional<std::vector<std::string>> ColumnasDeTabla(const std::string& tabla) {
  static ColumnasConocidas conocidas;
  data::DB_Dll& db = data::gDB_Dll();
  const std::shared_ptr<adodb::detail::ConnectionCore>& actual = db.gCnn().Core();
  if (conocidas.conexion.lock() != actual) {
    conocidas.tablas.clear();
    conocidas.conexion = actual;
  }
  const std::string clave = basic::ToLower(basic::Trim(tabla));
  if (const auto it = conocidas.tablas.find(clave); it != conocidas.tablas.end()) {
    return it->second;
  }
  adodb::Recordset rs;
  db.AbrirRecordset("select top 1 * from " + tabla, rs);
  if (rs.State() == adodb::adStateClosed) return std::nullopt;
  std::vector<std::string> nombres;
  for (adodb::Field& campo : rs.Fields()) nombres.push_back(campo.Name());
  db.CierraRecordset(rs);
  conocidas.tablas[clave] = nombres;
  return nombres;
}

}  // namespace

Lib_ClsCons3& gConsulta() {
  static Lib_ClsCons3 instancia;
  return instancia;
}

void SetMostrarFormulario(MostrarFormulario mostrar) { Mostrador() = std::move(mostrar); }

long FilasConsulta() {
  const double valor = basic::LeadingNumber(app::Cfg("TopConsArt"));
  // Rounded as the runtime rounds: half to even.
  const double n = std::nearbyint(valor);
  if (!(n >= 1) || n > std::numeric_limits<int32_t>::max()) return 1000;
  return static_cast<long>(n);
}

void Lib_ClsCons3::ConsultaSearch(std::string sql, Coleccion& CmpsDevueltos, std::string& Clave,
                                  std::string& CampoBusqueda, std::string& Where,
                                  std::string& SentenciaOpcional, bool& TreeView) {
  // The result of an earlier search never stands for this one: a search that
  // ends in a notice, or whose form fails, returns nothing chosen.
  ValorDevuelto = basic::Variant(std::string());
  Valores = NuevaColeccion();
  Cantidades.reset();
  // The look-up's reading of the picture setting serves this search alone.
  std::optional<AjusteImagen> imagen = std::exchange(ImagenLeida, std::nullopt);
  // The row limit, read from the settings only where a statement is built
  // (a statement given is used as it stands).
  const auto n = [] { return std::to_string(FilasConsulta()); };
  std::string sentencia = sql;
  bool propias = false;  // build from the table's own columns
  if (!Contiene(sql, "SELECT")) {
    std::optional<RegistroMascara> mascara;
    if (gUsarMascarasConsultas) {
      try {
        if (const auto archivo = ArchivoMascaras(gRutaMascaraConsultas)) {
          mascara = BuscarMascara(*archivo, basic::Trim(sql));
        }
      } catch (const basic::RuntimeError&) {
        // An unreadable mask file: the table is treated as unmasked.
      }
    }
    if (mascara) {
      std::string lista = mascara->Campos;
      for (char& c : lista) {
        if (c == '|') c = ',';
      }
      lista = basic::Trim(lista);
      if (!lista.empty() && lista.front() == ',') lista.erase(0, 1);
      if (!lista.empty() && lista.back() == ',') lista.pop_back();
      if (basic::Trim(lista).empty()) lista = "*";
      if (CampoBusqueda.empty()) {
        if (lista.find(',') == std::string::npos) {
          ui::GetPrompts().MsgBox("Debe configurar la consulta para esta tabla",
                                  ui::kOkOnly + ui::kInformation, "Aviso al operador");
          return;
        }
        CampoBusqueda = lista.substr(0, lista.find(','));
      }
      std::string filtro = mascara->FiltroFijo;
      if (basic::Trim(filtro).empty() && !basic::Trim(Where).empty()) filtro = Where;
      if (basic::Trim(filtro).empty()) {
        if (basic::EqualsNoCase(mascara->Tabla, "VT_PROVEEDORES") ||
            basic::EqualsNoCase(mascara->Tabla, "VT_CLIENTES")) {
          filtro = "Dada_De_Baja = 0";
        } else if (basic::EqualsNoCase(mascara->Tabla, "V_MA_ARTICULOS")) {
          filtro = "SUSPENDIDO = 0";
        }
      }
      sentencia = "SELECT TOP " + n() + " " + lista + " FROM " + mascara->Tabla;
      if (!basic::Trim(filtro).empty()) sentencia += " WHERE " + filtro;
      if (!CampoBusqueda.empty()) sentencia += " ORDER BY " + CampoBusqueda;
    } else {
      propias = true;
    }
  }
  if (propias) {
    if (!SentenciaOpcional.empty()) {
      sentencia = SentenciaOpcional;
    } else {
      std::string lista;
      basic::RunSteps({[&] {
                        const std::optional<std::vector<std::string>> columnas =
                            ColumnasDeTabla(sql);
                        if (!columnas) return;
                        for (const std::string& nombre : *columnas) {
                          if (basic::EqualsNoCase(nombre, "ID") ||
                              basic::EqualsNoCase(nombre, "FECHAHORA_MODIFICACION") ||
                              basic::EqualsNoCase(nombre, "FECHAHORA_GRABACION")) {
                            continue;
                          }
                          const bool descriptiva = basic::EqualsNoCase(nombre, "DESCRIPCION") ||
                                                   basic::EqualsNoCase(nombre, "NOMBRE") ||
                                                   basic::EqualsNoCase(nombre, "DETALLE");
                          if (descriptiva || basic::Trim(lista).empty()) CampoBusqueda = nombre;
                          lista = nombre + "," + lista;
                        }
                      }},
                      basic::IgnoreAll);
      if (basic::Trim(lista).empty()) {
        lista = " * ";
      } else {
        lista.pop_back();
      }
      sentencia = "SELECT TOP " + n() + " " + lista + " FROM " + sql + " ORDER BY " + CampoBusqueda;
    }
  }

  // A form that fails is passed over like any failing step: the search goes
  // on with what the form left, and its clean-up runs.
  if (TreeView) {
    Lib_FrmCons3Tree arbol;
    arbol.sql = sentencia;
    arbol.CampoDevuelto = CampoDevuelto;
    basic::RunSteps({[&] { Mostrar(arbol); }, [&] { ValorDevuelto = arbol.ValorDevuelto; },
                     [&] { arbol.Form_Unload(); }},
                    basic::IgnoreAll);
  } else {
    Lib_FrmCons3 form;
    form.OrdenarPorLwv = !Contiene(sentencia, "ORDER BY");
    form.FiltroInicial = Clave;
    form.CampoBusqueda = CampoBusqueda;
    form.sql = sentencia;
    form.gConnString = gConnString;
    form.CampoDevuelto = CampoDevuelto;
    form.CheckBoxes = Checks;
    form.UsaCantidades = UsaCantidades;
    Valores.reset();
    Cantidades.reset();
    form.CmpsDevueltos = CmpsDevueltos;
    form.ImagenLeida = std::move(imagen);
    form.Valores.reset();
    form.Cantidades.reset();
    basic::RunSteps({[&] { Mostrar(form); },
                     [&] {
                       Checks = false;
                       Valores = form.Valores;
                       Cantidades = form.Cantidades;
                       ValorDevuelto = form.ValorDevuelto;
                       form.CampoDevuelto.clear();
                       form.Valores.reset();
                       form.Cantidades.reset();
                     },
                     [&] { form.Form_Unload(); }},
                    basic::IgnoreAll);
  }
  CampoDevuelto.clear();
  if (CmpsDevueltos) CmpsDevueltos->clear();
  // The driver's own collection handed in stays (emptied), as a copy of
  // the member would: the callers add names to it for the next search.
  if (&CmpsDevueltos != &this->CmpsDevueltos) CmpsDevueltos.reset();
}

}  // namespace query
