#pragma once
// What the article form's field validation and field query ask of the query
// forms and of the product-information services. A member left empty uses
// the real one: the master base and the picture download of productinfo/,
// the LIKE search and the table look-up of query/. Tests install their own.
#include <functional>
#include <string>

namespace productinfo {
class FormularioArticulo;
}

namespace articles {

struct Colaboradores {
  // The master base's description of a bar code ("" when none, or when the
  // form's ChkBaseMaestra is not ticked).
  std::function<std::string(productinfo::FormularioArticulo& formulario, const std::string& codigo,
                            bool& pError, std::string& mensaje)>
      ObtenerDescMaestra;
  // Downloads the picture of the form's bar code.
  std::function<void(productinfo::FormularioArticulo& formulario)> DescargarImagen;
  // The article text search: the identifier of the article the operator
  // chose ("" when cancelled).
  std::function<std::string(const std::string& tabla)> SubConsultaLike;
  // The generic query over `tabla` (which it may change): the chosen key
  // ("" when cancelled).
  std::function<std::string(std::string& tabla)> EjecutaConsultaTabla;
};

// Installs them; a default-constructed set removes them.
void SetColaboradores(Colaboradores colaboradores);
const Colaboradores& GetColaboradores();

// The installed master-base look-up, else productinfo's.
std::string ObtenerDescMaestra(productinfo::FormularioArticulo& formulario,
                               const std::string& codigo, bool& pError, std::string& mensaje);
// The installed picture download, else productinfo's.
void DescargarImagen(productinfo::FormularioArticulo& formulario);
// The installed article search, else the LIKE search of the query forms
// (no typed text, no filter): the chosen article's identifier.
std::string SubConsultaLike(const std::string& tabla);
// The installed table look-up, else the query forms' table definitions run
// on `tabla`: the chosen key. `columna` is the field's own column, the key
// of a table that no definition knows.
std::string EjecutaConsultaTabla(std::string& tabla, const std::string& columna = "");

}  // namespace articles
