/*
 * Routes the article form's requests to an installed function when its member is set, and
 * otherwise to productinfo or query. The choice is made at each call and per member, so a partly
 * filled set mixes both. SetColaboradores replaces the whole set: members empty in the new one
 * fall back again.
 */
#include "articles/colaboradores.h"

#include <utility>

#include "productinfo/desc_maestra.h"
#include "productinfo/descargar_imagen.h"
#include "query/consulta_like.h"
#include "query/def_qconsulta.h"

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
  // A copy, so the caller's codigo stays unchanged whatever the callee does to its argument.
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

std::string SubConsultaLike(const std::string& tabla) {
  if (const auto& instalada = Instalados().SubConsultaLike) return instalada(tabla);
  // The search works on a copy of the table name; elegido stays "" unless the search fills it.
  std::string t = tabla;
  std::string texto, elegido, extra1, extra2, extra3;
  query::SubConsultaLike(t, texto, elegido, 0, false, "", extra1, extra2, extra3);
  return elegido;
}

std::string EjecutaConsultaTabla(std::string& tabla, const std::string& columna) {
  if (const auto& instalada = Instalados().EjecutaConsultaTabla) return instalada(tabla);
  std::string mostrar, descripcion, where;
  // Carries the field's column in and the chosen key out. An installed function never sees
  // columna.
  std::string clave = columna;
  bool ejecutar = true;
  query::EjecutaConsultaTabla(tabla, mostrar, clave, descripcion, ejecutar, where);
  return clave;
}

}  // namespace articles
