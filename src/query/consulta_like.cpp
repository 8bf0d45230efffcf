/*
 * Runs a look-up over a table: it completes the filter with the one stored in the mask file,
 * builds a SELECT for that table, hands it to the shared Lib_ClsCons3 object and copies the choice
 * back to the caller. The work is cut into steps run by basic::RunSteps with one error handler, so
 * the steps share their data through captured locals. Preparation comes first, since it settles
 * the table name and condition that Elegir and the SQL depend on. Articles have their own step
 * list; the other tables share one that switches on Rama. The flag fin makes the later steps do
 * nothing once a look-up is refused.
 */
#include "query/consulta_like.h"

#include <optional>
#include <vector>

#include "app/error_handler.h"
#include "app/globals.h"
#include "app/settings.h"
#include "data/sql_text.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/funciones.h"
#include "query/lib_cls_cons3.h"
#include "query/mascaras.h"
#include "query/texto_consulta.h"

namespace query {

// Row limit written after "top" in the statements. SubConsultaLike assigns it from FilasConsulta()
// on each pass of its preparation, so the 1000 stands only until the first look-up.
int32_t gTopConsArt = 1000;

namespace {

// The kinds of look-up that differ in conditions, returned column or SQL. A new value needs a case
// in the step switches below, or it falls into their default where they have one.
enum class Rama {
  kClientes,
  kProveedores,
  kArticulos,
  kContactos,
  kCuentas,
  kCalles,
  kLocalidades,
  kDestinatarios,
  kEmail,
  kTropas,
  kTecnicos,
  kOtra,
};

// Maps a table name to its branch without regard to case. It expects the name after the
// STK_MA_ARTICULOS rename: that name itself is not listed here and would give kOtra.
Rama Elegir(const std::string& t) {
  auto es = [&](const char* n) { return basic::EqualsNoCase(t, n); };
  if (es("VT_CLIENTES") || es("VT_CLIENTESvs")) return Rama::kClientes;
  if (es("VT_PROVEEDORES")) return Rama::kProveedores;
  if (es("V_MA_ARTICULOS")) return Rama::kArticulos;
  if (es("MA_CONTACTOS")) return Rama::kContactos;
  if (es("MA_CUENTAS")) return Rama::kCuentas;
  if (es("VT_MAPINFO_CALLES")) return Rama::kCalles;
  if (es("MAPINFO_LOCALIDADES")) return Rama::kLocalidades;
  if (es("MA_DESTINATARIOS")) return Rama::kDestinatarios;
  if (es("V_MA_EMAIL")) return Rama::kEmail;
  if (es("V_MV_TROPA")) return Rama::kTropas;
  if (es("V_TA_TECNICOS")) return Rama::kTecnicos;
  return Rama::kOtra;
}

// Reads a setting of the "DATOS" group as a flag: "SI" in any case is true, and another value or
// an empty one is false.
bool EsSi(const std::string& clave) {
  std::string aux;
  return basic::EqualsNoCase(app::Cfg(clave, aux, "DATOS"), "SI");
}

// " AND " + condition (or " WHERE ", " where "), or the condition as it is
// when it is blank.
std::string Parte(const std::string& enlace, const std::string& condicion) {
  return basic::Trim(condicion).empty() ? condicion : enlace + condicion;
}

// The typed text as one literal of a LIKE pattern.
std::string Literal(const std::string& patron) {
  // The wildcards must already be in `patron`, because the result is a finished literal: callers
  // pass "%" + text + "%" rather than adding the signs afterwards.
  return data::SqlValue(basic::Variant(patron), data::kTipoTexto);
}

// Characters `desde` (1-based) to `hasta` of `s`, fewer when it is shorter.
std::string Medio(const std::string& s, size_t desde, size_t hasta) {
  // Without this test substr would throw when `desde` lies beyond the end. With an id of 8
  // characters, Medio(id, 5, 20) asks for 16 from offset 4 and gets the last 4, while Medio(id,
  // 21, 26) gives an empty string.
  if (s.size() < desde) return std::string();
  return s.substr(desde - 1, hasta - desde + 1);
}

const char kAvisoCampos[] = "No hay seleccionados campos personalizados para la consulta de ";

}  // namespace

// TablaConsulta, TextoBuscado and the Valor arguments are the caller's own strings and are changed
// in place, some of them during preparation. An early return or a refused look-up leaves
// ValorElegido as the caller passed it, so a caller that must tell the two apart should clear it
// first.
void SubConsultaLike(std::string& TablaConsulta, std::string& TextoBuscado,
                     std::string& ValorElegido, int16_t /*Reservado*/, bool PorCodigo,
                     const std::string& Filtro, std::string& ValorExtra1, std::string& ValorExtra2,
                     std::string& ValorExtra3) {
  Lib_ClsCons3& g = gConsulta();
  vexo2::Funciones& f = vexo2::gFunciones();
  const basic::StepHandler informe = app::ReportarErrorEnPasos("SubConsultaLike");
  // The mask file is read once for the whole look-up: for the table's fixed
  // filter and again for its columns.
  const UnaLecturaDeMascaras unaLectura;
  bool conImagen = false;
  bool reiniciado = false;
  std::string condicion;
  std::string pasado;
  bool fin = false;

  // The picture setting is read once: the list shows what the statement
  // built with this reading holds. None of it outlives the look-up.
  struct OlvidarImagen {
    Lib_ClsCons3& g;
    // Being a destructor, this also runs on the early returns below, so a reading cannot leak into
    // the next look-up through the shared object.
    ~OlvidarImagen() { g.ImagenLeida.reset(); }
  } olvidarImagen{g};

  // A. Preparation, B. the mask's condition (one restart at most).
  if (!basic::RunSteps({[&] {
                         // The reading is built in a local and moved into the shared object last,
                         // so a failure while reading the setting leaves ImagenLeida unset.
                         // conImagen must be taken before the move, which empties `leido`.
                         AjusteImagen leido;
                         leido.valor = app::Cfg("ConsultaArticuloConImagen", leido.aux, "DATOS");
                         conImagen = basic::EqualsNoCase(leido.valor, "SI");
                         g.ImagenLeida = std::move(leido);
                       }},
                       informe)
           .completed) {
    return;
  }
  // Runs once, or twice when the mask file exists but has no entry for the table. The second pass
  // builds everything again from Filtro, so no condition is added twice, and `reiniciado` prevents
  // a third pass.
  for (;;) {
    bool reiniciar = false;
    std::optional<std::string> archivo;
    std::optional<RegistroMascara> registro;
    const basic::StepsResult r =
        basic::RunSteps({
                            [&] { gTopConsArt = static_cast<int32_t>(FilasConsulta()); },
                            [&] {
                              condicion = Filtro;
                              // Taken before the rename below: on the first pass for
                              // STK_MA_ARTICULOS, `pasado` keeps that name for the FROM clause and
                              // the result, while TablaConsulta becomes V_MA_ARTICULOS for the
                              // mask search and the dispatch.
                              pasado = TablaConsulta;
                              if (basic::EqualsNoCase(TablaConsulta, "STK_MA_ARTICULOS")) {
                                TablaConsulta = "V_MA_ARTICULOS";
                              }
                            },
                            [&] {
                              // A search text equal to one of these two titles counts as nothing
                              // typed. Cleared here, it leads to the plain list further down
                              // instead of a LIKE search.
                              if (basic::EqualsNoCase(TextoBuscado, app::gTituloClientes))
                                TextoBuscado.clear();
                              if (basic::EqualsNoCase(TextoBuscado, app::gTituloProveedores))
                                TextoBuscado.clear();
                            },
                            [&] { archivo = ArchivoMascaras(g.gRutaMascaraConsultas); },
                            [&] {
                              // Without a mask file the caller's filter stands alone and no
                              // restart is asked for.
                              if (!archivo) return;
                              registro = BuscarMascara(*archivo, basic::Trim(TablaConsulta));
                              if (registro) {
                                const std::string& extra = registro->FiltroFijo;
                                // The mask's fixed filter goes first. With "A = 1" in the mask and
                                // "B = 2" from the caller the result is "A = 1 and B = 2"; when
                                // one of them is empty the other is used alone, so no stray "and"
                                // is left.
                                if (condicion.empty()) {
                                  condicion = extra;
                                } else if (!extra.empty()) {
                                  condicion = extra + " and " + condicion;
                                }
                              } else if (!reiniciado) {
                                // The mask was not found, so CrearMascaraTropa gets its one chance
                                // and the search is repeated. If the second pass finds nothing
                                // either, the look-up goes on with the caller's filter.
                                CrearMascaraTropa(TablaConsulta);
                                reiniciado = true;
                                reiniciar = true;
                              }
                            },
                        },
                        informe);
    if (!r.completed) return;
    if (!reiniciar) break;
  }

  // C. Dispatch and D. the branch.
  const Rama rama = Elegir(TablaConsulta);
  const std::string& tabla = TablaConsulta;
  const std::string N = std::to_string(gTopConsArt);
  std::string campos;
  std::string columna;
  std::string sentencia;
  // Table name for the "no fields" warning. Branches that leave it empty (streets, localities,
  // recipients) skip that warning.
  std::string nombreAviso;
  bool conColeccion = false;
  Coleccion ninguna;

  auto aviso = [&](const std::string& texto, int icono) {
    ui::GetPrompts().MsgBox(texto, icono | ui::kOkOnly, "Aviso al Operador");
  };
  // Starts the search with fresh empty strings for the remaining arguments. `conColeccion` chooses
  // between the shared CmpsDevueltos and a null collection, so a step must set it before calling
  // this. `ninguna` is reset each time so that every call without a collection starts from null,
  // not from an empty one.
  auto buscar = [&](std::string sql) {
    std::string clave, busqueda, where, opcional;
    bool arbol = false;
    if (conColeccion) {
      g.ConsultaSearch(std::move(sql), g.CmpsDevueltos, clave, busqueda, where, opcional, arbol);
    } else {
      ninguna.reset();
      g.ConsultaSearch(std::move(sql), ninguna, clave, busqueda, where, opcional, arbol);
    }
  };

  std::vector<std::function<void()>> pasos;
  // The steps run after this block: what they share lives as long as they do.
  std::string join;
  // Stays false unless text was typed and UsaConsultaLIKE is "SI"; false means articles are
  // matched by the start of the column.
  bool anywhere = false;
  if (rama == Rama::kArticulos) {
    pasos = {
        [&] {
          // Blanks alone do not count as a key here. Setting `fin` makes the remaining steps
          // return at once, so no statement is run.
          if (basic::Trim(TextoBuscado).empty() && app::gExigeClaveConsultaLike) {
            aviso(
                "Atención, por la gran cantidad de Artículos existentes al consultar se debe "
                "ingresar al menos parte de la clave...",
                ui::kQuestion);
            fin = true;
          }
        },
        [&] {
          if (fin) return;
          g.CampoDevuelto = "IDARTICULO";
          // A condition on idlista needs the price table in the FROM clause. The join names
          // `pasado`, the table actually selected from, so both must stay the same name.
          if (ContieneSinCaso(condicion, "idlista")) {
            join = " LEFT OUTER JOIN V_MA_Precios ON " + pasado +
                   ".IdArticulo = V_MA_Precios.IdArticulo ";
          }
          // Replaces the condition instead of adding to it, so a search by code is not held back
          // by the caller's or the mask's filter. The join test above must come first, as it reads
          // the condition before this change.
          if (!TextoBuscado.empty() && PorCodigo) condicion = "SUSPENDIDO = 0";
        },
        [&] {
          if (fin) return;
          // Fills both the field list and the search column; the steps after this one only adjust
          // them, so it has to run before them.
          ObtenerCamposMascara(pasado, campos, columna, 4);
        },
        [&] {
          if (fin || !conImagen) return;
          // The column is qualified when the field list already mentions STK_MA_ARTICULOS, and
          // left bare otherwise. The leading comma relies on the list not being empty.
          campos += ContieneSinCaso(campos, "STK_MA_ARTICULOS") ? ",STK_MA_ARTICULOS.RutaImagen "
                                                                : ",RutaImagen ";
        },
        [&] {
          if (fin || !ContieneSinCaso(condicion, "idlista")) return;
          // With a price list in the condition, the price must come from the joined table, not
          // from the article. Both spellings of the article's price column are redirected,
          // whatever their case.
          campos = basic::Trim(
              ReemplazarSinCaso(campos, "STK_MA_ARTICULOS.PRECIO", "V_MA_PRECIOS.PRECIO"));
          campos = basic::Trim(
              ReemplazarSinCaso(campos, "V_MA_ARTICULOS.PRECIO", "V_MA_PRECIOS.PRECIO"));
        },
        [&] {
          if (fin || TextoBuscado.empty()) return;
          anywhere = EsSi("UsaConsultaLIKE");
          // A search by code ignores the mask's search column. Its text keeps its spaces, as only
          // the other kind of search turns them into wildcards.
          if (PorCodigo) {
            columna = "IdArticulo";
          } else if (anywhere) {
            // The words in the typed order, anything between them.
            TextoBuscado = f.ReemplazarTexto(TextoBuscado, " ", "%");
          }
        },
        [&] {
          if (fin) return;
          const std::string texto = basic::Trim(TextoBuscado);
          // Nothing typed lists the table, with the condition after "where"; otherwise the LIKE
          // takes the WHERE and the condition follows with AND. The prefix form "texto%" is the
          // default, and the "%texto%" form needs the setting read above.
          if (TextoBuscado.empty()) {
            sentencia = "SELECT top " + N + " " + campos + " FROM " + pasado + "  with(nolock) " +
                        join + Parte(" where ", condicion);
          } else if (anywhere) {
            sentencia = "SELECT top " + N + " " + campos + " FROM " + pasado + " with(nolock)  " +
                        join + " WHERE " + columna + " LIKE " + Literal("%" + texto + "%") + " " +
                        Parte(" AND ", condicion);
          } else {
            sentencia = "SELECT top " + N + " " + campos + " FROM " + pasado + "  with(nolock) " +
                        join + " WHERE " + columna + " LIKE " + Literal(texto + "%") + " " +
                        Parte(" AND ", condicion);
          }
          // Must precede the call: it makes `buscar` pass the shared collection.
          conColeccion = true;
          buscar(sentencia);
        },
        [&] {
          if (fin) return;
          ValorElegido = basic::Trim(f.ConvertirATexto(g.ValorDevuelto));
          // Undoes the rename made during preparation.
          TablaConsulta = pasado;
        },
    };
  } else {
    pasos = {
        // 1, 2: the fixed conditions and the returned column.
        [&] {
          // Clients get the Dada_De_Baja condition added to whatever is there, while for suppliers
          // it is only a default for a blank condition. With "ZONA = 3", clients search "ZONA = 3
          // and Dada_De_Baja = 0" and suppliers just "ZONA = 3".
          switch (rama) {
            case Rama::kClientes:
              condicion = basic::Trim(condicion).empty() ? "Dada_De_Baja = 0"
                                                         : condicion + " and Dada_De_Baja = 0";
              g.CampoDevuelto = "CODIGO";
              nombreAviso = "Clientes";
              break;
            case Rama::kProveedores:
              if (basic::Trim(condicion).empty()) condicion = "Dada_De_Baja = 0";
              g.CampoDevuelto = "CODIGO";
              nombreAviso = "Proveedores";
              break;
            case Rama::kContactos:
              g.CampoDevuelto = "idContacto";
              nombreAviso = "Contactos";
              break;
            case Rama::kCuentas:
              g.CampoDevuelto = "CODIGO";
              nombreAviso = "Proveedores";
              break;
            case Rama::kCalles:
              g.CampoDevuelto = "STREET";
              break;
            case Rama::kLocalidades:
              g.CampoDevuelto = "LOCALIDAD";
              break;
            case Rama::kDestinatarios:
              g.CampoDevuelto = "ID";
              conColeccion = true;
              break;
            case Rama::kEmail:
              g.CampoDevuelto = "EVENTO";
              nombreAviso = "E-MAIL";
              break;
            case Rama::kTropas:
              g.CampoDevuelto = "DTE";
              nombreAviso = "Tropas";
              conColeccion = true;
              break;
            case Rama::kTecnicos:
              g.CampoDevuelto = "IDTECNICO";
              nombreAviso = "Técnicos";
              break;
            case Rama::kOtra:
              nombreAviso = tabla;
              break;
            case Rama::kArticulos:
              break;
          }
        },
        // 3: the mask's fields and search column, and the fall-backs.
        [&] {
          // Clients are read from the mask of VT_CLIENTES even when the table is VT_CLIENTESvs.
          // E-mail, streets and localities replace "*" with fixed fields, so the next step does
          // not stop them.
          switch (rama) {
            case Rama::kClientes:
              ObtenerCamposMascara("VT_CLIENTES", campos, columna, 4);
              break;
            case Rama::kProveedores:
              ObtenerCamposMascara("VT_PROVEEDORES", campos, columna, 4);
              break;
            case Rama::kContactos:
              ObtenerCamposMascara("MA_CONTACTOS", campos, columna, 4);
              break;
            case Rama::kEmail:
              ObtenerCamposMascara("V_MA_EMAIL", campos, columna, 4);
              if (campos == "*") campos = "Evento";
              if (columna.empty()) columna = "Evento";
              break;
            case Rama::kTropas:
              ObtenerCamposMascara("V_MV_TROPA", campos, columna, 4);
              // The search column is fixed whatever the mask says, to agree with the "DTE"
              // returned for this branch.
              columna = "DTe";
              break;
            case Rama::kDestinatarios:
              // Nothing to read: this branch's statement names its own columns.
              break;
            case Rama::kCalles:
              ObtenerCamposMascara(tabla, campos, columna, 4);
              if (columna.empty()) columna = " STREET ";
              if (campos.empty() || campos == "*") campos = " STREET ";
              break;
            case Rama::kLocalidades:
              ObtenerCamposMascara(tabla, campos, columna, 4);
              if (columna.empty()) columna = " LOCALIDAD ";
              if (campos.empty() || campos == "*") campos = " LOCALIDAD,PARTIDO,Cod_postal";
              break;
            default:
              ObtenerCamposMascara(tabla, campos, columna, 4);
              // An unlisted table has no known key, so the mask's search column is also the one
              // returned. It can be set only after the mask has been read.
              if (rama == Rama::kOtra) g.CampoDevuelto = columna;
              break;
          }
        },
        // 4: no chosen fields.
        [&] {
          if (nombreAviso.empty() || basic::Trim(campos) != "*") return;
          aviso(kAvisoCampos + nombreAviso, ui::kCritical);
          // Set before the client list below, so that whatever is picked there is not copied to
          // ValorElegido by the later steps.
          fin = true;
          if (rama == Rama::kClientes) {
            // The clients are still listed, without their conditions, and
            // the choice is not taken.
            conColeccion = false;
            buscar("SELECT top " + N + " " + campos + " FROM VT_CLIENTES  with(nolock) ");
          }
        },
        // 5: the search or the list.
        [&] {
          if (fin) return;
          if (rama == Rama::kTropas) {
            // The shared collection may be null, so it is created before use. "id" goes in after
            // "DTE", and the statement selects an extra id column to match; the step that reads
            // the results expects the id as the second value.
            if (!g.CmpsDevueltos) g.CmpsDevueltos = std::make_shared<std::vector<std::string>>();
            g.CmpsDevueltos->push_back("DTE");
            g.CmpsDevueltos->push_back("id");
          }
          const bool busca = !TextoBuscado.empty();
          const std::string texto = basic::Trim(TextoBuscado);
          // Unlike articles, these branches match the text anywhere regardless of the setting.
          // Blanks alone still count as typed text: trimmed, they give "%%", which matches every
          // value that is not null.
          const std::string patron = Literal("%" + texto + "%");
          const std::string y = Parte(" AND ", condicion);
          const std::string donde = Parte(" WHERE ", condicion);
          const std::string inicio = "SELECT top " + N + " " + campos + " FROM ";
          switch (rama) {
            case Rama::kClientes:
              // The brackets keep the added condition applying to both matches, since AND binds
              // tighter than OR. Typing "sur" gives (columna LIKE '%sur%' OR NUMERO_DOCUMENTO LIKE
              // '%sur%') AND Dada_De_Baja = 0.
              sentencia = busca ? inicio + tabla + " with(nolock)  WHERE (" + columna + " LIKE " +
                                      patron + " OR NUMERO_DOCUMENTO LIKE " + patron + ") " + y
                                : inicio + tabla + " with(nolock)  " + donde;
              break;
            case Rama::kProveedores:
            case Rama::kContactos:
            case Rama::kEmail: {
              const std::string t = rama == Rama::kProveedores ? "VT_PROVEEDORES"
                                    : rama == Rama::kContactos ? "MA_CONTACTOS"
                                                               : "V_MA_EMAIL";
              sentencia =
                  busca ? inicio + t + "  with(nolock) WHERE " + columna + " LIKE " + patron + y
                        : inicio + t + "  with(nolock) " + donde;
              break;
            }
            case Rama::kCuentas:
            case Rama::kCalles:
            case Rama::kLocalidades:
              sentencia = busca ? inicio + tabla + "  with(nolock)   WHERE " + columna + " LIKE " +
                                      patron + y
                                : inicio + tabla + "  with(nolock) " + donde;
              break;
            case Rama::kTropas:
              sentencia = busca ? "SELECT top " + N + " " + campos + ", id FROM " + tabla +
                                      "  with(nolock) WHERE " + columna + " LIKE " + patron + y
                                : "SELECT top " + N + " " + campos + ",id FROM " + tabla +
                                      "  with(nolock) " + donde;
              break;
            case Rama::kDestinatarios:
              // Three columns are joined into one Id because the search returns a single value;
              // the next step cuts it apart again by position. This statement has no row limit.
              sentencia = busca
                              ? "SELECT  Nombre, Domicilio, Cliente + Codigo + Sucursal AS Id From "
                                "ma_destinatarios WHERE Nombre LIKE " +
                                    patron + "  " + y
                              : "SELECT  Nombre, Domicilio, Cliente + Codigo + Sucursal AS Id From "
                                "ma_destinatarios " +
                                    donde;
              break;
            default:
              sentencia = busca ? inicio + tabla + " with(nolock)    WHERE " + columna + " LIKE " +
                                      patron + y
                                : inicio + tabla + " with(nolock)  " + donde;
              break;
          }
          buscar(sentencia);
        },
        // 6: the choice and the extra results.
        [&] {
          if (fin) return;
          ValorElegido = basic::Trim(f.ConvertirATexto(g.ValorDevuelto));
          if (rama == Rama::kTropas) {
            // A cancelled search, or one that returned fewer values, has no id.
            ValorExtra1 = g.Valores && g.Valores->size() >= 2 ? (*g.Valores)[1] : std::string();
          } else if (rama == Rama::kDestinatarios && !ValorElegido.empty()) {
            // The cut relies on the joined Id having parts of 4, 16 and 6 characters: positions
            // 1-4 go to ValorExtra3, 5-20 to ValorElegido and 21-26 to ValorExtra1. The copy is
            // needed because ValorElegido is overwritten between the cuts.
            const std::string id = ValorElegido;
            ValorExtra3 = basic::Trim(Medio(id, 1, 4));
            ValorElegido = basic::Trim(Medio(id, 5, 20));
            ValorExtra1 = basic::Trim(Medio(id, 21, 26));
            ValorExtra2.clear();
          }
        },
        // 7.
        [&] {
          if (fin) return;
          TablaConsulta = pasado;
        },
    };
  }
  // The steps hold references to the locals above, so they have to run before this function
  // returns.
  basic::RunSteps(pasos, informe);
}

}  // namespace query
