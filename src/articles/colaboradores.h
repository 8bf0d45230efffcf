#pragma once
// What the article form's field validation and field query ask of the query
// forms and of the product-information services. Those libraries install the
// real ones; until then, and in tests, the installed functions are called,
// and a member left empty does what an operator who cancels would see:
// nothing found, nothing chosen.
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

}  // namespace articles
