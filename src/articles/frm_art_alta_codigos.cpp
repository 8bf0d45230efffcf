// The article form's members over the code routines.
#include <QLineEdit>

#include "articles/codigo_libre.h"
#include "articles/codigos.h"
#include "articles/frm_art_alta.h"

namespace articles {

// Passes the form's database to the namespace functions, qualified because the bare names would
// find these members instead.
std::string FrmArtAlta::ElCodigo(const std::string& Tabla, std::string& Valor) {
  return articles::ElCodigo(BaseDatos(), Tabla, Valor);
}

void FrmArtAlta::BuscarCodigoLibre(std::string& Codigo) {
  const CodigoLibre libre = articles::BuscarCodigoLibre(BaseDatos(), Codigo);
  // Without a hueco the box keeps its text, yet Codigo is still replaced.
  if (libre.hueco && txtfields[0] != nullptr) {
    txtfields[0]->setText(QString::fromStdString(*libre.hueco));
  }
  Codigo = libre.codigo;
}

}  // namespace articles
