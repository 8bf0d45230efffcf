#pragma once
// Lib_ClsCons3: the suite's query driver, the entry point of every look-up.
// A caller names a table or view (or hands a finished SELECT); the driver
// turns it into a row-limited statement through the table's query mask or
// the table's own columns, shows the pick list (or the tree) modally and
// leaves the operator's choice in its public members. Start-up tells it how to connect
// and where the query-mask file is.
#include <functional>
#include <optional>
#include <string>

#include "platform/basic/variant.h"
#include "query/coleccion.h"

class QDialog;

namespace query {

// The setting "ConsultaArticuloConImagen" as one read found it: its value
// and its auxiliary value (the thumbnails' size).
struct AjusteImagen {
  std::string valor;
  std::string aux;
};

class Lib_ClsCons3 {
 public:
  // Public members, in the original's order.
  // Columns whose values the chosen row returns; callers add names.
  Coleccion CmpsDevueltos = NuevaColeccion();
  // Values returned by the last list search.
  Coleccion Valores = NuevaColeccion();
  // The list form's (empty) quantity collection after a list search.
  Coleccion Cantidades;
  // The next list search shows check boxes; false again after it.
  bool Checks = false;
  // The key chosen in the last search; "" when the operator cancelled.
  basic::Variant ValorDevuelto;
  // The connection string the forms are handed (the main connection's).
  std::string gConnString;
  // Full path of the query-mask file ("consultas.kdw").
  std::string gRutaMascaraConsultas;
  // True: table names are resolved through the mask file.
  bool gUsarMascarasConsultas = false;
  // The list lets the operator enter a quantity per row.
  bool UsaCantidades = false;
  // Column whose value becomes ValorDevuelto; cleared after every search.
  std::string CampoDevuelto;
  // The picture setting as the look-up under way read it to build its
  // statement: the next list search hands it to its list, which shows what
  // that statement holds, and forgets it. Unset between look-ups.
  std::optional<AjusteImagen> ImagenLeida;

  // One look-up. `sql`: a table or view name, or a statement (any text
  // holding "SELECT"). `CampoBusqueda` comes back as the search column used.
  // `Where`: a filter for a masked table whose mask has none.
  // `SentenciaOpcional`: the statement for a table without a mask.
  // `TreeView`: the tree form instead of the list. `CmpsDevueltos` comes
  // back emptied, and cleared unless it is this driver's own collection
  // (callers add to that one again).
  void ConsultaSearch(std::string sql, Coleccion& CmpsDevueltos, std::string& Clave,
                      std::string& CampoBusqueda, std::string& Where,
                      std::string& SentenciaOpcional, bool& TreeView);
};

// The program-wide query driver, created on first use and kept until the
// program ends.
Lib_ClsCons3& gConsulta();

// The row limit of look-up statements: the leading number of the setting
// "TopConsArt", rounded half to even; 1000 when it is below 1 or beyond a
// 32-bit number.
long FilasConsulta();

// How the driver shows its forms (the pick list and the tree): modally
// (exec) unless a test installs its own, which acts on the real form as the
// operator would and leaves it hidden. An empty function restores the modal
// show.
using MostrarFormulario = std::function<void(QDialog& form)>;
void SetMostrarFormulario(MostrarFormulario mostrar);

}  // namespace query
