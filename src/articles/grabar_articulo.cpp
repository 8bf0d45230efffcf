#include "articles/grabar_articulo.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include "app/error_handler.h"
#include "app/script_runner.h"
#include "app/settings.h"
#include "articles/buscar_articulo.h"
#include "articles/codigo_libre.h"
#include "articles/codigos.h"
#include "data/campo_valor.h"
#include "data/db_dll.h"
#include "data/sql_text.h"
#include "groups/mod_grupos_emp.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/field.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/seams.h"
#include "platform/basic/text.h"
#include "platform/basic/variant.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/funciones.h"
#include "productinfo/rt_img_thumbs.h"

namespace articles {

// ---- Services --------------------------------------------------------------

// ElCodigo joins the save's transaction: no box under its lock, a failure
// raises to the save.
std::string ServiciosGrabacion::ElCodigo(data::DB_Dll& db, const std::string& tabla,
                                         const std::string& descripcion) {
  std::string valor = descripcion;
  return articles::ElCodigo(db, tabla, valor, true);
}

void ServiciosGrabacion::BuscarCodigoLibre(data::DB_Dll& db, std::string& id) {
  id = articles::BuscarCodigoLibre(db, id).codigo;
}

bool ServiciosGrabacion::BuscarArticulo(data::DB_Dll& db, const std::string& codigo) {
  return ArticuloExiste(db, codigo);
}

bool ServiciosGrabacion::GenerarMiniaturas(std::string& carpeta, const std::string& origen,
                                           const std::string& nombre, int16_t numero,
                                           std::string& destino, bool jpg) {
  return productinfo::GenerarMiniaturas(carpeta, origen, nombre, numero, destino, jpg);
}

void ServiciosGrabacion::BorrarImagenesArticulo(const std::string& carpeta,
                                                const std::string& codigo, int16_t numero) {
  productinfo::BorrarImagenesArticulo(carpeta, codigo, numero);
}

void ServiciosGrabacion::ActualizaGEmpresas(const std::string& tabla, int32_t operacion,
                                            const std::string& clave) {
  std::string t = tabla;
  groups::ActualizaGEmpresas(t, operacion, clave, "", "", "", "", "", "", "", 0);
}

namespace {

ServiciosGrabacion* gServicios = nullptr;

}  // namespace

ServiciosGrabacion& GetServiciosGrabacion() {
  static ServiciosGrabacion reales;
  return gServicios != nullptr ? *gServicios : reales;
}

void SetServiciosGrabacion(ServiciosGrabacion* servicios) { gServicios = servicios; }

// ---- The form's values -----------------------------------------------------

namespace {

DatosGrabacion::Campo* Buscar(std::vector<DatosGrabacion::Campo>& lista,
                              const std::string& columna) {
  for (auto& c : lista) {
    if (basic::EqualsNoCase(c.columna, columna)) return &c;
  }
  return nullptr;
}

}  // namespace

std::string DatosGrabacion::Texto(const std::string& columna) const {
  auto* c = Buscar(const_cast<std::vector<Campo>&>(campos), columna);
  return c != nullptr ? c->texto : std::string();
}

void DatosGrabacion::Fijar(const std::string& columna, const std::string& texto) {
  if (auto* c = Buscar(campos, columna)) c->texto = texto;
}

bool DatosGrabacion::Marcada(const std::string& columna) const {
  auto* c = Buscar(const_cast<std::vector<Campo>&>(casillas), columna);
  return c != nullptr && basic::Trim(c->texto) != "0" && !basic::Trim(c->texto).empty();
}

// ---- Statements ------------------------------------------------------------

namespace {

constexpr const char* kCRLF = "\r\n";
constexpr long kClaveDuplicada = 2627;
constexpr int kIntentosClave = 3;

std::string Lit(const std::string& texto) {
  return data::SqlValue(basic::Variant(texto), data::kTipoTexto);
}
std::string Num(const std::string& texto) {
  return data::SqlValue(basic::Variant(texto), data::kTipoNumero);
}
std::string P25(const std::string& texto) {
  return vexo2::gFunciones().PrepararTexto(basic::Trim(texto), 25);
}
std::string P4(const std::string& texto) {
  return vexo2::gFunciones().PrepararTexto(basic::Trim(texto), 4);
}

std::string SinComillas(const std::string& texto) {
  std::string out;
  for (char c : texto) {
    if (c != '\'') out += c;
  }
  return out;
}

// A number text filled with zeros on the left up to `ancho` characters.
std::string RellenarCeros(const std::string& numero, size_t ancho) {
  return numero.size() >= ancho ? numero : std::string(ancho - numero.size(), '0') + numero;
}

bool SoloDigitos(const std::string& texto) {
  if (texto.empty()) return false;
  for (char c : texto) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A number as a plain decimal text ("124", never "1,24E+2").
std::string TextoNumero(double valor) {
  if (std::floor(valor) == valor && std::fabs(valor) < 1e15) {
    char texto[32];
    std::snprintf(texto, sizeof texto, "%.0f", valor);
    return texto;
  }
  return basic::Variant(valor).ToString();
}

struct Maestro {
  const char* tabla;      // as the statements name it
  const char* tablaAlta;  // the table of the insert
  const char* columna;    // the code column
  const char* columnaAlta;
  const char* cierre;  // the text after the code of the update
};
constexpr Maestro kMaestros[] = {
    {"v_ta_rubros", "v_ta_rubros", "idrubro", "idrubro", "' "},
    {"v_ta_tipoArticulo", "v_ta_TipoArticulo", "idtipo", "idTipo", "'"},
    {"v_ta_unidad", "v_ta_unidad", "idunidad", "idunidad", "'"},
};
constexpr const char* kTablasElCodigo[] = {"v_ta_rubros", "V_TA_TipoArticulo", "v_ta_unidad"};
constexpr const char* kColumnasCodigo[] = {"IdRubro", "IdTipo", "IdUnidad"};

}  // namespace

std::string LimpiarDescripcion(const std::string& descripcion) {
  std::string out;
  for (char c : descripcion) {
    if (c != '\'' && c != '"' && c != ',') out += c;
  }
  return out;
}

std::vector<std::string> SentenciasMaestro(int tipo, const std::string& codigo,
                                           const std::string& descripcionAlta,
                                           const std::string& descripcion) {
  const Maestro& m = kMaestros[tipo];
  // The code stands between the quotes of the condition as a literal of its
  // own: a quote in it can never end the text early.
  const std::string cod = Lit(codigo);
  const std::string codSinCierre = cod.substr(0, cod.size() - 1);
  const std::string condicion = std::string("select ") + m.columna + " from " + m.tabla +
                                " where " + (tipo == 1 ? "idTipo" : m.columna) + " = " + cod + ") ";
  return {
      "if not exists(" + condicion + kCRLF + " insert into " + m.tablaAlta + " (" + m.columnaAlta +
          ", descripcion) values (" + cod + "," + Lit(descripcionAlta) + ")",
      "if exists(" + condicion + kCRLF + " update " + m.tablaAlta + " set descripcion = " +
          Lit(descripcion) + " where " + m.columnaAlta + " = " + codSinCierre + m.cierre,
  };
}

std::string SentenciaAltaArticulo(const ArticuloNuevo& a) {
  // With equal classes the list price would name the sale price's column a
  // second time: the column is written once, with the sale price.
  const bool conLista = !a.claseLista.empty() && !basic::EqualsNoCase(a.claseLista, a.claseVenta);
  std::string columnas =
      "IdArticulo,DesdeTrigger,CodigoBarra,Descripcion,IdUnidad,UsaSerie,UsaLote,Exento,"
      "Suspendido,Pesable,idTipo,idRubro, fhultimocosto, fhalta, Costo, precio" +
      a.claseVenta;
  if (conLista) columnas += ", precio" + a.claseLista;
  columnas += ", CuentaProveedor, CodigoArtProveedor,RutaImagen";
  // An empty VAT box names no rate: the row takes the column's default.
  const std::string tasaIva = basic::Trim(a.tasaIva);
  if (!tasaIva.empty()) columnas += ", TasaIVA";
  std::string valores = Lit(a.id) + ",0," + Lit(a.codigoBarra) + "," + Lit(a.descripcion) + ", " +
                        Lit(P4(a.unidad)) + ",0,0," + (a.exento ? "1" : "0") + ",0," +
                        (a.pesable ? "1" : "0") + "," + Lit(P4(a.tipo)) + "," + Lit(P4(a.rubro)) +
                        "," + data::SqlDate(a.fecha) + "," + data::SqlDate(a.fecha) + "," +
                        Num(a.costo) + "," + Num(a.precio);
  if (conLista) valores += "," + Num(basic::Trim(a.costo));
  valores +=
      "," + Lit(a.cuentaProveedor) + "," + Lit(a.codigoArtProveedor) + "," + Lit(a.rutaImagen);
  if (!tasaIva.empty()) valores += "," + Num(tasaIva);
  return "INSERT INTO V_MA_ARTICULOS (" + columnas + ") VALUES (" + valores + ")";
}

// ---- One save in one transaction --------------------------------------------

namespace {

// How a failing statement is told to the operator once rolled back.
enum class Aviso {
  kConexion,  // the connection-error box: the first error's description, OK
  kScript,    // the script runner's message
  kRutina,    // the routine's error report (Retry runs the save again)
};

// The refusal of an id some article already holds.
struct Rechazo {
  std::string candidato;
};

enum class Salida { kGrabado, kOtraVez, kAbandono };

class Grabacion {
 public:
  Grabacion(data::DB_Dll& db, DatosGrabacion& d) : db_(db), d_(d), s_(GetServiciosGrabacion()) {}

  void Ejecutar(const std::string& sql, Aviso aviso) {
    sentencia_ = sql;
    aviso_ = aviso;
    db_.gCnn().Execute(sql);
  }

  std::shared_ptr<adodb::Recordset> Leer(const std::string& sql) {
    sentencia_ = sql;
    aviso_ = Aviso::kRutina;
    return db_.gCnn().Execute(sql);
  }

  static bool Vacio(const std::shared_ptr<adodb::Recordset>& rs) {
    return rs == nullptr || rs->State() == adodb::adStateClosed || rs->Eof();
  }

  // Runs `cuerpo` between BeginTrans and CommitTrans and treats a failure.
  // Every read inside raises its failure to here instead of asking.
  template <class F>
  Salida EnTransaccion(F cuerpo, bool edicion, int& intentosClave) {
    data::DB_Dll::LecturasSinAviso sinAviso(db_);
    propia_ = false;
    try {
      sentencia_.clear();
      aviso_ = Aviso::kRutina;
      // Another routine's transaction is not this save's to end: the save
      // never joins one (the embedded engine would nest it, and a rollback
      // here would undo the other routine's work too).
      if (db_.gCnn().InTransaction()) {
        throw basic::RuntimeError(basic::err::kCommandError,
                                  "No se pueden iniciar más transacciones en esta sesión.");
      }
      db_.gCnn().BeginTrans();
      propia_ = true;
      cuerpo();
      sentencia_ = "COMMIT";
      db_.gCnn().CommitTrans();
      return Salida::kGrabado;
    } catch (const Rechazo& r) {
      Deshacer();
      ui::GetPrompts().MsgBox(Retenida("Error al obtener el nuevo codigo " + r.candidato + kCRLF +
                                       "No se pudo dar de alta automaticamente"),
                              ui::kOkOnly + ui::kCritical, "Atenci\xC3\xB3n");
      return Salida::kAbandono;
    } catch (const basic::RuntimeError& e) {
      const adodb::Errors& errores = db_.gCnn().Errors();
      const std::string primera = errores.Count() > 0 ? errores[0].Description() : e.Description();
      long nativo = 0;
      if (propia_) {
        std::string mensaje;
        nativo = app::FalloEnTransaccion(db_, sentencia_, e, aviso_ == Aviso::kScript, mensaje);
      } else {
        // This save began nothing (its BeginTrans was refused or waited
        // out): there is nothing of its own to undo.
        db_.gCnn().Errors().Clear();
      }
      if (nativo == kClaveDuplicada && reintentaClave_ && ++intentosClave < kIntentosClave) {
        return Salida::kOtraVez;
      }
      switch (aviso_) {
        case Aviso::kConexion:
          ui::GetPrompts().MsgBox(Retenida(primera), ui::kOkOnly);
          return Salida::kAbandono;
        case Aviso::kScript:
          return Salida::kAbandono;
        case Aviso::kRutina:
          break;
      }
      const int respuesta =
          edicion ? app::TratarErrorActualizacion(e, campoActual_)
                  : app::ReportarError(e, app::kBotonesReportarError, "AltaArticulos");
      return respuesta == ui::kAnswerRetry ? Salida::kOtraVez : Salida::kAbandono;
    } catch (...) {
      // Whatever else stops the save (a failure of another kind in a service
      // it calls) leaves no transaction open behind it.
      Deshacer();
      throw;
    }
  }

  // The text of a box that ends the save: while the connection owes the
  // rollback nothing could make, it says that the work was not undone and
  // the server keeps it with its locks.
  std::string Retenida(const std::string& mensaje) const {
    return data::ConTransaccionRetenida(db_.gCnn(), mensaje);
  }

  // Undoes this save's own transaction, and no other.
  void Deshacer() {
    if (propia_) {
      propia_ = false;
      try {
        db_.gCnn().RollbackTrans();
      } catch (const basic::RuntimeError&) {
      }
    }
    db_.gCnn().Errors().Clear();
  }

  // -- the edit save ---------------------------------------------------------

  // A setting of group DATOS as Cfg gives it (" " for a key without a row),
  // read with Cfg's own statement once per save, inside its transaction; a
  // failed read raises.
  const std::string& Ajuste(const std::string& clave) {
    auto visto = ajustes_.find(clave);
    if (visto != ajustes_.end()) return visto->second;
    auto rs = Leer(app::SentenciaCfg(clave));
    const std::string valor =
        Vacio(rs) ? std::string(" ") : vexo2::gFunciones().ConvertirATexto(rs->Fields()[0].Value());
    return ajustes_.emplace(clave, valor).first->second;
  }

  // The server's date and time, read inside the transaction; the program's
  // clock when the server gives none.
  basic::Date FechaServidor() {
    auto rs = Leer("select getDate() as fecha");
    if (!Vacio(rs)) {
      const basic::Variant valor = rs->Fields()[0].Value();
      if (valor.Type() == basic::VarType::Date) return valor.AsDate();
      if (valor.IsString()) {
        if (auto fecha = basic::Date::ParseIso(valor.AsString())) return *fecha;
      }
    }
    return basic::GetClock().Now();
  }

  std::string ClaseLista() {
    if (!d_.flagRetail) return "";
    const std::string c = basic::Trim(Ajuste("ClasePrecioListaProv"));
    return c.empty() ? "1" : c;
  }
  std::string ClaseVenta() {
    const std::string c = basic::Trim(Ajuste("ClasePrecioVenta"));
    return c.empty() ? "1" : c;
  }

  // The code of a description through ElCodigo; a description that gets
  // none fails the save.
  std::string Codigo(int tipo, const std::string& descripcion) {
    std::string codigo;
    if (descripcion.empty()) return codigo;
    for (int pasada = 0; pasada < 2 && basic::Trim(codigo).empty(); ++pasada) {
      codigo = s_.ElCodigo(db_, kTablasElCodigo[tipo], descripcion);
    }
    if (basic::Trim(codigo).empty()) {
      throw basic::RuntimeError(
          5, "No se pudo obtener el codigo de \"" + descripcion + "\" en " + kTablasElCodigo[tipo]);
    }
    return codigo;
  }

  // The VAT rate to store for the box's text: the rate the form shows for it
  // once the article is loaded again. A box that reads 0 (empty or 0) shows
  // the general rate (PIVA), which is then the rate stored; with no general
  // rate either, the text stands (an empty one names no rate).
  std::string TasaIva(const std::string& texto) {
    const std::string tasa = basic::Trim(texto);
    const vexo2::Funciones& f = vexo2::gFunciones();
    if (f.ConvertirAMoneda(tasa) != basic::Currency()) return tasa;
    const basic::Currency general = f.ConvertirAMoneda(Ajuste("PIVA"));
    return general != basic::Currency() ? basic::Variant(general).ToString() : tasa;
  }

  // The description of the row of `codigo` (as the field holds it) in the
  // table of `tipo` when `descripcion` names that row, compared as the
  // database compares: as the box shows it, or as ElCodigo looks it up (its
  // quotes and commas left out); nullopt when it names another row or none.
  std::optional<std::string> Describe(int tipo, const std::string& codigo,
                                      const std::string& descripcion) {
    if (codigo.empty()) return std::nullopt;
    auto rs = Leer(std::string("SELECT descripcion FROM ") + kTablasElCodigo[tipo] + " WHERE " +
                   kColumnasCodigo[tipo] + " = " + Lit(P4(codigo)) +
                   " AND (descripcion = " + Lit(descripcion) +
                   " OR descripcion = " + Lit(LimpiarDescripcion(descripcion)) + ")");
    if (Vacio(rs)) return std::nullopt;
    return vexo2::gFunciones().ConvertirATexto(rs->Fields()[0].Value());
  }

  // The rubro, brand and unit rows the article points at. A missing row is
  // inserted with `descripcionesAlta` (on a creation always, on an edit only
  // with a typed description); a stored row takes the typed description, and
  // only when one was typed: an empty box never rewrites it.
  void Maestros(const std::string codigos[3], const std::string descripcionesAlta[3],
                const std::string descripciones[3], bool altaSiempre) {
    for (int k = 0; k < 3; ++k) {
      const std::string descripcion = LimpiarDescripcion(descripciones[k]);
      const bool escrita = !basic::Trim(descripcion).empty();
      if (!escrita && !altaSiempre) continue;
      const std::vector<std::string> sentencias =
          SentenciasMaestro(k, codigos[k], LimpiarDescripcion(descripcionesAlta[k]), descripcion);
      Ejecutar(sentencias[0], Aviso::kConexion);
      if (escrita) Ejecutar(sentencias[1], Aviso::kConexion);
    }
  }

  std::string NombreLista(const std::string& lista4) {
    auto rs = Leer(
        "SELECT TOP 1 Nombre FROM V_MA_PRECIOSCAB with(nolock) WHERE "
        "LTRIM(RTRIM(IdLista)) = " +
        Lit(basic::Trim(lista4)));
    if (Vacio(rs)) return "";
    return vexo2::gFunciones().ConvertirATexto(rs->Fields()["Nombre"].Value());
  }

  static void Par(const std::string& campo, std::string valor, std::string_view tipo,
                  bool inicio = false) {
    data::AgregarCampoValor(campo, valor, std::string(tipo), inicio);
  }

  void CuerpoEdicion() {
    const std::string claseLista = ClaseLista();
    std::string tipoLista = d_.programaCompras ? "C" : "V";
    std::string id = basic::Trim(d_.Texto("idarticulo"));
    std::string idListaActual = d_.pIdLista;
    d_.claseVenta = ClaseVenta();
    const std::string claseVenta = d_.claseVenta;
    campoActual_ = "";

    std::string descripciones[3] = {d_.descRubro, d_.descTipo, d_.descUnidad};
    // A typed description gives the code; with the box empty, or showing the
    // description of the code in the field, the code field stands: another
    // row described alike never takes its place. A box showing its row's
    // description as stored rewrites nothing of it.
    std::string codigos[3];
    for (int k = 0; k < 3; ++k) {
      const std::string enCampo = basic::Trim(d_.Texto(kColumnasCodigo[k]));
      if (basic::Trim(descripciones[k]).empty()) {
        codigos[k] = enCampo;
      } else if (const auto guardada = Describe(k, enCampo, descripciones[k])) {
        codigos[k] = enCampo;
        if (*guardada == descripciones[k]) descripciones[k].clear();
      } else {
        codigos[k] = Codigo(k, descripciones[k]);
      }
    }
    if (basic::Trim(codigos[2]).empty()) codigos[2] = "UD";
    for (std::string& c : codigos) c = P4(c);
    d_.Fijar("IDRUBRO", codigos[0]);
    d_.Fijar("IDTIPO", codigos[1]);
    d_.Fijar("IDUNIDAD", codigos[2]);
    const std::string etiquetas[3] = {d_.etiquetaRubro, d_.etiquetaTipo, d_.etiquetaUnidad};
    Maestros(codigos, etiquetas, descripciones, false);

    if (d_.Marcada("PESABLE") && basic::Trim(d_.Texto("codigo")).empty()) {
      d_.Fijar("Codigo", SoloDigitos(id)
                             ? RellenarCeros(id, static_cast<size_t>(d_.digitosCodigoBalanza))
                             : id);
    }

    // The article row.
    std::vector<std::string> script{""};
    for (const auto& campo : d_.campos) {
      campoActual_ = campo.columna;
      const std::string texto = basic::Trim(campo.texto);
      const std::string& c = campo.columna;
      auto es = [&](const char* nombre) { return basic::EqualsNoCase(c, nombre); };
      if (es("Codigo")) {
        Par("CodigoBarra", P25(texto), data::kTipoTexto);
      } else if (es("IdArticulo")) {
        Par("IdArticulo", P25(texto), data::kTipoTexto, true);
      } else if (es("Precio")) {
        Par("Precio" + claseVenta, texto, data::kTipoNumero);
      } else if (es("Costo")) {
        if (d_.flagRetail && !basic::EqualsNoCase(claseLista, claseVenta)) {
          Par("Precio" + claseLista, texto, data::kTipoNumero);
        }
        Par("Costo", texto, data::kTipoNumero);
      } else if (es("Utl_P1")) {
      } else if (es("TasaIva")) {
        // An empty VAT box changes no rate; one at 0 stores the rate the
        // form shows for it.
        if (!texto.empty()) Par(c, TasaIva(texto), data::kTipoNumero);
      } else if (es("IdUnidad") || es("IdRubro") || es("IdTipo")) {
        Par(c, P4(texto), data::kTipoTexto);
      } else if (es("CodigoArtProveedor")) {
        Par(c, P25(texto), data::kTipoTexto);
      } else {
        Par(c, texto, data::kTipoTexto);
      }
    }
    for (const auto& casilla : d_.casillas) {
      if (basic::Trim(casilla.columna).empty()) continue;
      Par(basic::Trim(casilla.columna), d_.Marcada(casilla.columna) ? "1" : "0", data::kTipoTexto);
    }
    campoActual_ = "";
    id = basic::Trim(d_.Texto("IdArticulo"));
    const std::string id25 = P25(id);
    const std::string dondeId = " Where IdArticulo = " + Lit(id25);
    if (d_.articuloExistente || d_.articuloNuevo) {
      Par("DESDETRIGGER", "0", data::kTipoTexto);
      std::string donde = dondeId;
      data::ArmarSentenciaSQL(data::gCamposValores(), script, "v_ma_articulos",
                              d_.articuloExistente, donde, false);
    }

    // The sale-list price row of a stored article.
    const std::string descripcion = d_.Texto("descripcion");
    if (d_.articuloExistente) {
      tipoLista = "V";
      if (d_.programaCompras) {
        tipoLista = "C";
        d_.pIdLista.clear();
      } else {
        d_.pIdLista = Ajuste("Gour_ListaPR");
      }
      idListaActual = d_.pIdLista;
      if (!basic::Trim(idListaActual).empty()) {
        const std::string lista4 = P4(idListaActual);
        auto fila = Leer("SELECT * FROM V_MA_PRECIOS WHERE IDLISTA=" + Lit(lista4) +
                         " AND IDARTICULO=" + Lit(id25));
        const std::string nombre = NombreLista(lista4);
        const std::string costo = basic::Trim(d_.Texto("COSTO"));
        const std::string precio = basic::Trim(d_.Texto("PRECIO"));
        if (!Vacio(fila)) {
          Par("NOMBRE", nombre, data::kTipoTexto, true);
          Par("PRECIO" + claseVenta, precio, data::kTipoNumero);
          Par("IDMONEDA", "   1", data::kTipoTexto);
          Par("Costo", costo, data::kTipoNumero);
          if (d_.flagRetail && !basic::EqualsNoCase(claseLista, claseVenta)) {
            Par("Precio" + claseLista, costo, data::kTipoNumero);
          }
          Par("DESDETRIGGER", "0", data::kTipoNumero);
          Par("TIPOLISTA", tipoLista, data::kTipoTexto);
          Par("UTILIDAD", basic::Trim(d_.Texto("Utl_P1")), data::kTipoNumero);
          Par("DESCRIPCIONARTICULO", descripcion, data::kTipoTexto);
          Par("RUBRO", P4(d_.Texto("IdRubro")), data::kTipoTexto);
          Par("Idunidad", P4(d_.Texto("IdUnidad")), data::kTipoTexto);
          std::string donde = dondeId + " AND IDLISTA = " + Lit(lista4);
          data::ArmarSentenciaSQL(data::gCamposValores(), script, "V_MA_PRECIOS", true, donde,
                                  false);
        } else {
          FilaPrecioNueva(lista4, nombre, id25, tipoLista, descripcion, script);
        }
      }
    }

    // The unit equivalences other articles share, for a new article.
    if (d_.articuloNuevo) {
      const std::string unidad4 = P4(d_.Texto("IDUNIDAD"));
      auto filas = Leer(
          "SELECT IDUNIDAD,IDUNIDAD_EQUIV,COEFICIENTE FROM S_TA_EQUIV WHERE (IDARTICULO <> " +
          Lit(id25) + " AND IDUNIDAD=" + Lit(unidad4) + " AND PARATODOS=1) OR (IDARTICULO <> " +
          Lit(id25) + " AND IDUNIDAD_EQUIV=" + Lit(unidad4) +
          " AND PARATODOS=1) GROUP BY IDUNIDAD,IDUNIDAD_EQUIV,COEFICIENTE");
      for (; !Vacio(filas); filas->MoveNext()) {
        const basic::Variant u = filas->Fields()["IdUnidad"].Value();
        const basic::Variant ue = filas->Fields()["IDUNIDAD_EQUIV"].Value();
        script.push_back("delete s_ta_equiv where idarticulo = " + Lit(id25) +
                         " and idunidad = " + data::SqlValue(u, data::kTipoTexto) +
                         " and IDUNIDAD_EQUIV = " + data::SqlValue(ue, data::kTipoTexto));
        std::string coeficiente = data::SqlValue(filas->Fields()["Coeficiente"].Value(), "@");
        Par("IdArticulo", id25, data::kTipoTexto, true);
        Par("IdUnidad", vexo2::gFunciones().ConvertirATexto(u), data::kTipoTexto);
        Par("IDUNIDAD_EQUIV", vexo2::gFunciones().ConvertirATexto(ue), data::kTipoTexto);
        Par("Coeficiente", coeficiente, data::kTipoNumero);
        Par("PARATODOS", "1", data::kTipoTexto);
        std::string donde;
        data::ArmarSentenciaSQL(data::gCamposValores(), script, "S_TA_EQUIV", false, donde, false);
      }
    }
    for (const std::string& sql : script) {
      if (!basic::Trim(sql).empty()) Ejecutar(sql, Aviso::kScript);
    }

    // The sale-list price row of a new article joins the same transaction.
    if (d_.articuloNuevo && !basic::Trim(idListaActual).empty()) {
      std::vector<std::string> precio{""};
      const std::string lista4 = P4(idListaActual);
      FilaPrecioNueva(lista4, NombreLista(lista4), P25(d_.Texto("IDARTICULO")), tipoLista,
                      descripcion, precio);
      for (const std::string& sql : precio) {
        if (!basic::Trim(sql).empty()) Ejecutar(sql, Aviso::kScript);
      }
    }

    // The automatic bar code from the row's identity.
    if (basic::EqualsNoCase(basic::Trim(Ajuste("CodigoBarraAutomatico")), "SI")) {
      auto fila = Leer("SELECT id FROM v_ma_articulos WHERE IDARTICULO = " + Lit(id25));
      if (!Vacio(fila)) {
        const std::string identidad =
            vexo2::gFunciones().ConvertirATexto(fila->Fields()["id"].Value());
        Ejecutar("UPDATE v_ma_articulos SET codigobarra = " + Lit(P25(identidad)) +
                     " WHERE IDARTICULO = " + Lit(id25),
                 Aviso::kRutina);
      }
    }
    d_.codArtNuevo = id;
    filaGrabada_ = id;
    replicar_ = d_.hayImagen;
  }

  void FilaPrecioNueva(const std::string& lista4, const std::string& nombre,
                       const std::string& id25, const std::string& tipoLista,
                       const std::string& descripcion, std::vector<std::string>& script) {
    Par("IDLISTA", lista4, data::kTipoTexto, true);
    Par("NOMBRE", nombre, data::kTipoTexto);
    Par("IDARTICULO", id25, data::kTipoTexto);
    Par("COSTO", basic::Trim(d_.Texto("COSTO")), data::kTipoNumero);
    Par("PRECIO" + d_.claseVenta, basic::Trim(d_.Texto("PRECIO")), data::kTipoNumero);
    Par("UTILIDAD", basic::Trim(d_.Texto("Utl_P1")), data::kTipoNumero);
    Par("IDMONEDA", "   1", data::kTipoTexto);
    Par("DESDETRIGGER", "0", data::kTipoNumero);
    Par("TIPOLISTA", tipoLista, data::kTipoTexto);
    Par("DESCRIPCIONARTICULO", descripcion, data::kTipoTexto);
    Par("RUBRO", P4(d_.Texto("IdRubro")), data::kTipoTexto);
    Par("Idunidad", P4(d_.Texto("IdUnidad")), data::kTipoTexto);
    std::string donde;
    data::ArmarSentenciaSQL(data::gCamposValores(), script, "V_MA_PRECIOS", false, donde, false);
  }

  // -- the creation ----------------------------------------------------------

  bool Existe(const std::string& columna, const std::string& valor, std::string* id = nullptr) {
    auto rs = Leer("SELECT TOP 1 IDARTICULO FROM V_MA_ARTICULOS with(nolock) WHERE LTRIM(RTRIM(" +
                   columna + ")) = " + Lit(basic::Trim(valor)));
    if (Vacio(rs)) return false;
    if (id != nullptr) {
      *id = basic::Trim(vexo2::gFunciones().ConvertirATexto(rs->Fields()[0].Value()));
    }
    return true;
  }

  // The highest numeric id (above `desde` when given); Null when none.
  basic::Variant Maximo(const std::string& desde) {
    std::string sql =
        "SELECT MAX(IDARTICULO) AS MAXIMO FROM V_MA_ARTICULOS WITH (UPDLOCK, HOLDLOCK) WHERE ";
    if (!desde.empty()) sql += "IDARTICULO > " + Lit(desde) + " and ";
    sql += "SUBSTRING(IDARTICULO,1,1) = ' ' AND CHARINDEX('e',IDARTIculo,1) = 0";
    auto rs = Leer(sql);
    if (Vacio(rs)) return basic::Variant(basic::Null);
    return rs->Fields()["MAXIMO"].Value();
  }

  static std::string Siguiente(const basic::Variant& maximo) {
    const std::string texto = basic::Trim(vexo2::gFunciones().ConvertirATexto(maximo));
    const std::string siguiente = TextoNumero(vexo2::gFunciones().ConvertirADoble(texto) + 1);
    return RellenarCeros(siguiente, texto.size());
  }

  // Returns true when the article was found stored and saved by the edit
  // road.
  bool CuerpoAlta() {
    const std::string claseLista = ClaseLista();
    const std::string codigo = basic::Trim(d_.Texto("Codigo"));
    const std::string descripcion = basic::Trim(d_.Texto("Descripcion"));
    d_.claseVenta = ClaseVenta();
    const std::string claseVenta = d_.claseVenta;

    std::string encontrado;
    if (!codigo.empty()) {
      if (Existe("codigobarra", codigo, &encontrado)) {
        d_.articuloNuevo = false;
        d_.articuloExistente = true;
        d_.Fijar("idarticulo", encontrado);
        CuerpoEdicion();
        return true;
      }
    } else if (!descripcion.empty()) {
      if (Existe("DESCRIPCION", SinComillas(descripcion), &encontrado)) {
        d_.articuloNuevo = false;
        d_.articuloExistente = true;
        d_.Fijar("IdArticulo", encontrado);
        CuerpoEdicion();
        return true;
      }
      d_.articuloNuevo = true;
      d_.articuloExistente = false;
    }

    // The new id, read under the table's write lock.
    const basic::Variant maximo = Maximo("");
    std::string candidato = maximo.IsNull() || maximo.IsEmpty() ? "1" : Siguiente(maximo);
    if (candidato.size() >= 8) s_.BuscarCodigoLibre(db_, candidato);
    candidato = P25(candidato);
    while (Existe("IdArticulo", candidato)) {
      const basic::Variant arriba = Maximo(candidato);
      if (arriba.IsNull() || arriba.IsEmpty()) {
        const std::string propio = basic::Trim(candidato);
        candidato = RellenarCeros(TextoNumero(vexo2::gFunciones().ConvertirADoble(propio) + 1),
                                  propio.size());
      } else {
        candidato = Siguiente(arriba);
      }
      candidato = P25(candidato);
      if (d_.progreso) d_.progreso("Buscando Codigo " + candidato);
    }
    const std::string id = basic::Trim(candidato);
    d_.Fijar("idarticulo", id);

    if (s_.BuscarArticulo(db_, P25(candidato))) throw Rechazo{candidato};

    // Rubro, brand and unit.
    const std::string descripciones[3] = {d_.descRubro, d_.descTipo, d_.descUnidad};
    std::string codigos[3] = {basic::Trim(d_.Texto("idRubro")), basic::Trim(d_.Texto("idTipo")),
                              basic::Trim(d_.Texto("idUnidad"))};
    for (int k = 0; k < 3; ++k) {
      if (codigos[k].empty() && !basic::Trim(descripciones[k]).empty()) {
        codigos[k] = Codigo(k, descripciones[k]);
      }
    }
    for (std::string& c : codigos) c = P4(c);
    // Without a unit the article's is "UD", whose row, when missing, is
    // created as "UNIDAD"; that name is never given to another unit.
    std::string altas[3] = {descripciones[0], descripciones[1], descripciones[2]};
    if (codigos[2].empty()) {
      codigos[2] = "UD";
      altas[2] = "UNIDAD";
    }
    Maestros(codigos, altas, descripciones, true);

    // The article row.
    ArticuloNuevo a;
    a.id = candidato;
    a.codigoBarra = P25(codigo);
    a.descripcion = SinComillas(descripcion);
    a.unidad = codigos[2];
    a.tipo = codigos[1];
    a.rubro = codigos[0];
    a.exento = d_.casillas.size() > 0 && d_.Marcada(d_.casillas[0].columna);
    a.pesable = d_.casillas.size() > 1 && d_.Marcada(d_.casillas[1].columna);
    a.fecha = FechaServidor();
    a.costo = d_.Texto("costo");
    a.precio = d_.Texto("precio");
    a.claseVenta = claseVenta;
    a.claseLista = claseLista;
    a.cuentaProveedor = basic::Trim(d_.Texto("CuentaProveedor"));
    a.codigoArtProveedor = P25(d_.Texto("CodigoArtProveedor"));
    a.rutaImagen = basic::Trim(d_.Texto("RutaImagen"));
    a.tasaIva = TasaIva(d_.Texto("TasaIVA"));
    reintentaClave_ = true;
    Ejecutar(SentenciaAltaArticulo(a), Aviso::kConexion);
    reintentaClave_ = false;
    const std::string dondeId = " WHERE IDARTICULO = " + Lit(candidato);

    // The weighed-item code.
    replicar_ = d_.hayImagen;
    if (d_.Marcada("PESABLE") && basic::Trim(d_.Texto("codigo")).empty()) {
      d_.Fijar("Codigo", SoloDigitos(id)
                             ? RellenarCeros(id, static_cast<size_t>(d_.digitosCodigoBalanza))
                             : id);
      Ejecutar("UPDATE v_ma_articulos SET desdetrigger = 1, codigobarra = " +
                   Lit(d_.Texto("Codigo")) + dondeId,
               Aviso::kRutina);
      replicar_ = true;
    }

    // The price row of the sale list.
    std::string tipoLista = "V";
    if (d_.programaCompras) {
      tipoLista = "C";
      d_.pIdLista.clear();
    } else {
      d_.pIdLista = Ajuste("Gour_ListaPR");
    }
    if (!basic::Trim(d_.pIdLista).empty()) {
      const std::string lista4 = P4(d_.pIdLista);
      const bool conLista = !basic::EqualsNoCase(claseLista, claseVenta);
      const std::string costo = basic::Trim(d_.Texto("COSTO"));
      std::string sql =
          "INSERT INTO V_MA_PRECIOS (IDLISTA,DESDETRIGGER,descripcionarticulo,"
          "IdArticulo,ConIVA,TipoLista, Nombre, Costo, Utilidad";
      if (conLista) sql += ",Precio" + claseLista;
      sql += ", PRECIO" + claseVenta + ") VALUES (" + Lit(lista4) + ",0," +
             Lit(SinComillas(descripcion)) + "," + Lit(candidato) + ",1," + Lit(tipoLista) + "," +
             Lit(NombreLista(lista4)) + "," + Num(costo) + "," +
             Num(basic::Trim(d_.Texto("Utl_P1")));
      if (conLista) sql += "," + Num(costo);
      sql += "," + Num(basic::Trim(d_.Texto("PRECIO"))) + ")";
      Ejecutar(sql, Aviso::kConexion);
      Ejecutar("UPDATE V_MA_PRECIOS SET DESDETRIGGER = 0, PRECIO" + claseVenta + "=" +
                   Num(d_.Texto("precio")) + " WHERE IDARTICULO=" + Lit(candidato) +
                   " AND IDLISTA=" + Lit(lista4) + " and tipolista = " + Lit(tipoLista),
               Aviso::kConexion);
    }
    d_.codArtNuevo = id;
    filaGrabada_ = id;
    return false;
  }

  // -- after the commit ------------------------------------------------------

  // The picture of the row this save wrote, then its replication. A failure
  // here is told as such: the article stays saved.
  void DespuesDelCommit(const char* rutina) {
    if (filaGrabada_.empty()) return;
    const std::string id25 = P25(filaGrabada_);
    try {
      if (d_.hayImagen) {
        const std::string ruta = basic::Trim(d_.Texto("RutaImagen"));
        std::string carpeta = d_.carpetaImagenes;
        if (!ruta.empty()) {
          std::string destino;
          if (s_.GenerarMiniaturas(carpeta, ruta, filaGrabada_, 0, destino, true)) {
            db_.gCnn().Execute(
                "UPDATE v_ma_articulos SET Imagen = NULL, desdetrigger = 1, "
                "RutaImagen = " +
                Lit(destino) + " WHERE IDARTICULO = " + Lit(id25));
          }
        } else {
          s_.BorrarImagenesArticulo(carpeta, filaGrabada_, 0);
        }
      }
      if (replicar_) s_.ActualizaGEmpresas("V_MA_ARTICULOS", 2, "'" + id25 + "'");
    } catch (const basic::RuntimeError& e) {
      db_.gCnn().Errors().Clear();
      app::ReportarError(basic::RuntimeError(e.Number(),
                                             "El articulo " + filaGrabada_ +
                                                 " se ha grabado, pero: " + e.Description(),
                                             e.Source()),
                         ui::kOkOnly + ui::kCritical, rutina);
    }
  }

 private:
  data::DB_Dll& db_;
  DatosGrabacion& d_;
  ServiciosGrabacion& s_;
  std::string sentencia_;
  Aviso aviso_ = Aviso::kRutina;
  std::string campoActual_;
  bool reintentaClave_ = false;
  bool replicar_ = false;
  std::string filaGrabada_;
  // This save began the transaction now open and has not ended it.
  bool propia_ = false;
  std::map<std::string, std::string> ajustes_;
};

// Runs a save until it is written or given up; the values it writes back
// start again from the form's on every attempt.
template <class F>
void Grabar(data::DB_Dll& db, DatosGrabacion& datos, bool edicion, const char* rutina, F cuerpo) {
  const DatosGrabacion inicial = datos;
  int intentosClave = 0;
  for (;;) {
    datos = inicial;
    datos.fallo = false;
    datos.codArtNuevo.clear();
    Grabacion g(db, datos);
    const Salida salida = g.EnTransaccion([&] { cuerpo(g); }, edicion, intentosClave);
    if (salida == Salida::kGrabado) {
      g.DespuesDelCommit(rutina);
      return;
    }
    if (salida == Salida::kAbandono) {
      datos = inicial;
      datos.fallo = true;
      datos.codArtNuevo.clear();
      return;
    }
  }
}

}  // namespace

void ActualizarDatos(data::DB_Dll& db, DatosGrabacion& datos) {
  Grabar(db, datos, true, "Actualizar Datos", [](Grabacion& g) { g.CuerpoEdicion(); });
}

void AltaArticulos(data::DB_Dll& db, DatosGrabacion& datos) {
  Grabar(db, datos, false, "AltaArticulos", [](Grabacion& g) { g.CuerpoAlta(); });
}

}  // namespace articles
