#include "articles/colaboradores.h"

#include <utility>

namespace articles {

namespace {

Colaboradores& Instalados() {
  static Colaboradores colaboradores;
  return colaboradores;
}

}  // namespace

void SetColaboradores(Colaboradores colaboradores) { Instalados() = std::move(colaboradores); }

const Colaboradores& GetColaboradores() { return Instalados(); }

}  // namespace articles
