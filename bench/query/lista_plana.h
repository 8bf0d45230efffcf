#pragma once
// The floor of the benchmarks of the lists: a statement's rows read with the
// raw sqlite3 C API into a plain model of texts (no data layer, no form of
// ours), shown by a tree view in an empty dialog, and sorted, where the list
// sorts itself, by the first column in the collation order the list shows.
#include <sqlite3.h>

#include <QAbstractTableModel>
#include <QBrush>
#include <QCollator>
#include <QColor>
#include <QDialog>
#include <QFont>
#include <QLocale>
#include <QStringList>
#include <QTreeView>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/lista_filas.h"
#include "sql_como_el_motor.h"

// Rows of texts, row by row, with an optional text colour per row.
class ModeloPlano : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // The column titles and the rows, before the model is shown.
  QStringList titulos;
  std::vector<QString> celdas;
  std::vector<QRgb> colores;  // empty, or one per row (0: none); coloured rows are bold
  QFont negrita;
  int filas = 0;

  int rowCount(const QModelIndex& padre = QModelIndex()) const override {
    return padre.isValid() ? 0 : filas;
  }
  int columnCount(const QModelIndex& padre = QModelIndex()) const override {
    return padre.isValid() ? 0 : static_cast<int>(titulos.size());
  }
  QVariant data(const QModelIndex& i, int rol) const override {
    if (!i.isValid()) return {};
    if (rol == Qt::DisplayRole) {
      return celdas[static_cast<size_t>(i.row()) * static_cast<size_t>(titulos.size()) +
                    static_cast<size_t>(i.column())];
    }
    const bool color = !colores.empty() && colores[static_cast<size_t>(i.row())] != 0;
    if (rol == Qt::ForegroundRole && color) {
      return QBrush(QColor(colores[static_cast<size_t>(i.row())]));
    }
    if (rol == Qt::FontRole && color) return negrita;
    return {};
  }
  // Every row removed.
  void Vaciar() {
    beginResetModel();
    celdas.clear();
    colores.clear();
    filas = 0;
    endResetModel();
  }
  QVariant headerData(int seccion, Qt::Orientation o, int rol) const override {
    if (o == Qt::Horizontal && rol == Qt::DisplayRole) return titulos.value(seccion);
    return QAbstractTableModel::headerData(seccion, o, rol);
  }

  // The rows in the order of their first column's texts, as the list sorts
  // itself (the collation of the locale, stable), by the fastest sort we
  // have of that order.
  void OrdenarPorLaPrimera() {
    const size_t c = static_cast<size_t>(titulos.size());
    if (c == 0 || filas < 2) return;
    std::vector<QString> textos(static_cast<size_t>(filas));
    for (size_t i = 0; i < textos.size(); ++i) textos[i] = celdas[i * c];
    const std::vector<int> orden =
        ui::OrdenDeTextos(textos, QCollator(QLocale::system().collation()), Qt::AscendingOrder);
    std::vector<QString> antes(std::make_move_iterator(celdas.begin()),
                               std::make_move_iterator(celdas.end()));
    for (size_t i = 0; i < orden.size(); ++i) {
      const auto viejo = static_cast<ptrdiff_t>(static_cast<size_t>(orden[i]) * c);
      std::move(antes.begin() + viejo, antes.begin() + viejo + static_cast<ptrdiff_t>(c),
                celdas.begin() + static_cast<ptrdiff_t>(i * c));
    }
  }
};

// A column's text plainly: a number written out, a text without its leading
// and trailing blanks (as the list shows it); a null is empty.
inline QString TextoPlano(sqlite3_stmt* st, int columna) {
  switch (sqlite3_column_type(st, columna)) {
    case SQLITE_NULL:
      return {};
    case SQLITE_INTEGER:
      return QString::number(sqlite3_column_int64(st, columna));
    case SQLITE_FLOAT:
      return QString::number(sqlite3_column_double(st, columna));
    default:
      break;
  }
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, columna));
  int n = sqlite3_column_bytes(st, columna);
  while (n > 0 && *t == ' ') {
    ++t;
    --n;
  }
  while (n > 0 && t[n - 1] == ' ') --n;
  return QString::fromUtf8(t, n);
}

// An empty dialog holding a tree view, and the plain model it will show.
struct DialogoPlano {
  std::unique_ptr<QDialog> dialogo = std::make_unique<QDialog>();
  QTreeView* vista = new QTreeView(dialogo.get());
  ModeloPlano* modelo = new ModeloPlano(vista);
};

// Every row of `sql` on `db` (prepared once, Preparada) into the model, each column's text plainly
// (TextoPlano), with room made at once for the `limite` rows the statement
// may give (its row limit); false when the statement cannot be prepared.
// `porFila`(statement, row) runs on each row after its texts.
template <typename PorFila>
bool LlenarPlano(sqlite3* db, const std::string& sql, size_t limite, ModeloPlano& modelo,
                 PorFila porFila) {
  sqlite3_stmt* st = Preparada(db, sql);
  if (st == nullptr) return false;
  const int columnas = sqlite3_column_count(st);
  modelo.celdas.reserve(limite * static_cast<size_t>(columnas));
  for (int i = 0; i < columnas; ++i)
    modelo.titulos << QString::fromUtf8(sqlite3_column_name(st, i));
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int i = 0; i < columnas; ++i) modelo.celdas.push_back(TextoPlano(st, i));
    porFila(st, modelo.filas);
    ++modelo.filas;
  }
  return true;
}
inline bool LlenarPlano(sqlite3* db, const std::string& sql, size_t limite, ModeloPlano& modelo) {
  return LlenarPlano(db, sql, limite, modelo, [](sqlite3_stmt*, int) {});
}
