#include "articles/colaboradores.h"

#include <utility>

#include "productinfo/desc_maestra.h"
#include "productinfo/descargar_imagen.h"

namespace articles {

namespace {

Colaboradores& Instalados() {
  static Colaboradores colaboradores;
  return colaboradores;
}

}  // namespace

void SetColaboradores(Colaboradores colaboradores) { Instalados() = std::move(colaboradores); }

const Colaboradores& GetColaboradores() { return Instalados(); }

std::string ObtenerDescMaestra(productinfo::FormularioArticulo& formulario,
                               const std::string& codigo, bool& pError, std::string& mensaje) {
  if (const auto& instalada = Instalados().ObtenerDescMaestra) {
    return instalada(formulario, codigo, pError, mensaje);
  }
  std::string texto = codigo;
  return productinfo::ObtenerDescMaestra(formulario, texto, pError, mensaje);
}

void DescargarImagen(productinfo::FormularioArticulo& formulario) {
  if (const auto& instalada = Instalados().DescargarImagen) {
    instalada(formulario);
    return;
  }
  productinfo::DescargarImagen(formulario);
}

}  // namespace articles
