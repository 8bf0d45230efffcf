#pragma once
// A long report-style list: rows held flat in a model of our own, shown in a
// tree view without branches. Filling it builds no item object per row, and
// the view asks only for the rows it paints, so a list of thousands of rows
// costs little more than reading them.
//
// Rows added with Agregar wait out of sight until Publicar shows them all at
// once (a long load shows its rows in a few batches). A row has a text per
// column (or a whole number, written out only when shown), optionally a
// check box in column 0, a key, a text colour, bold type and an icon.
// Sorting orders the shown rows by the texts of a column as the platform's
// item lists do (locale-aware, stable), and keeps the current row.
#include <QAbstractTableModel>
#include <QCollator>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTreeView>
#include <cstdint>
#include <vector>

namespace ui {

// The value of a cell: a text, a whole number shown as its decimal text, or
// one of the texts the list holds once for many rows (ModeloFilas::Compartir).
class Celda {
 public:
  Celda() = default;
  Celda(QString texto) : texto_(std::move(texto)) {}  // NOLINT: a text is a cell
  static Celda Numero(qint64 numero) { return Celda(numero, kNumero); }
  static Celda Compartida(int texto) { return Celda(texto, kCompartida); }

 private:
  friend class ModeloFilas;
  enum Tipo : uint8_t { kTexto, kNumero, kCompartida };
  Celda(qint64 valor, Tipo tipo) : valor_(valor), tipo_(tipo) {}

  QString texto_;
  qint64 valor_ = 0;
  Tipo tipo_ = kTexto;
};

class ModeloFilas : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Item data role of column 0 that gives the row's key.
  static constexpr int kRolClave = Qt::UserRole;

  explicit ModeloFilas(QObject* parent = nullptr);

  // The column titles; the column count follows them. The rows stay.
  void FijarTitulos(const QStringList& titulos);
  int Columnas() const { return static_cast<int>(titulos_.size()); }
  QString Titulo(int columna) const;

  // Every row removed, shown or waiting.
  void Vaciar();
  // A new empty row after the last, out of sight until Publicar; its index.
  int Agregar();
  // Room for `filas` rows in all, so a known count fills without moving rows.
  void Reservar(int filas);
  // Shows the rows added since the last call.
  void Publicar();
  // Shown rows, and rows in all (shown and waiting).
  int Filas() const { return publicadas_; }
  int FilasEnTotal() const { return static_cast<int>(filas_.size()); }

  // A text many rows show (a date, a name): kept once until Vaciar, and
  // given to cells as Celda::Compartida(the number returned).
  int Compartir(const QString& texto);
  // Cells. A column beyond the titles is ignored.
  void FijarCelda(int fila, int columna, Celda valor) {
    if (columna < 0 || columna >= Columnas()) return;
    celdas_[static_cast<size_t>(fila) * static_cast<size_t>(Columnas()) +
            static_cast<size_t>(columna)] = std::move(valor);
    if (fila < publicadas_) CeldaCambiada(fila, columna);
  }
  QString Texto(int fila, int columna) const;
  // The key: `prefijo` (set once for the list) followed by the row's value.
  void FijarPrefijoClave(const QString& prefijo) { prefijoClave_ = prefijo; }
  void FijarClave(int fila, Celda valor);
  QString Clave(int fila) const;
  // The check box of column 0; a row without one reads Unchecked.
  void FijarMarca(int fila, Qt::CheckState estado);
  bool TieneMarca(int fila) const;
  Qt::CheckState Marca(int fila) const;
  // Text colour of the columns whose bit is set in `columnas` (bit 63 stands
  // for that column and every one after it), and bold type on the whole row
  // when `negrita`.
  void FijarColor(int fila, const QColor& color, uint64_t columnas, bool negrita);
  // The bold type used by rows set bold.
  void FijarFuenteNegrita(const QFont& fuente) { negrita_ = fuente; }
  void FijarIcono(int fila, const QIcon& icono);
  QIcon Icono(int fila) const;

  // QAbstractItemModel.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

 private:
  struct Fila {
    Celda clave;
    QRgb color = 0;
    uint64_t columnasColor = 0;
    int icono = -1;
    int8_t marca = -1;  // -1: no check box
    bool negrita = false;
  };
  bool Coloreada(const Fila& f, int columna) const;
  QString TextoDe(const Celda& celda) const;
  void Cambio(int fila, int columna, int rol);
  // A shown cell's text changed.
  void CeldaCambiada(int fila, int columna);

  QStringList titulos_;
  std::vector<Fila> filas_;
  std::vector<Celda> celdas_;  // row by row, Columnas() cells each
  int publicadas_ = 0;
  QString prefijoClave_;
  QFont negrita_;
  std::vector<QIcon> iconos_;
  std::vector<QString> compartidos_;
  // The shown rows are in the order of the last sort (no row shown or text
  // changed since).
  bool ordenada_ = false;
  int columnaOrden_ = 0;
  Qt::SortOrder orden_ = Qt::AscendingOrder;
};

// The places of `textos` in the order `collator` gives them (stable: equal
// texts keep their order, ascending or descending), as the list sorts its
// rows: element i is the index of the text that goes i-th.
std::vector<int> OrdenDeTextos(const std::vector<QString>& textos, const QCollator& collator,
                               Qt::SortOrder orden);
// The same for texts that lie elsewhere (they must outlive the call).
std::vector<int> OrdenDeTextos(const std::vector<QStringView>& textos, const QCollator& collator,
                               Qt::SortOrder orden);

// The view of a ModeloFilas: single selection of whole rows, no branches,
// rows of one height, no editing.
class ListaFilas : public QTreeView {
  Q_OBJECT

 public:
  explicit ListaFilas(QWidget* parent = nullptr);

  ModeloFilas& Modelo() { return *modelo_; }
  const ModeloFilas& Modelo() const { return *modelo_; }

  int Filas() const { return modelo_->Filas(); }
  int Columnas() const { return modelo_->Columnas(); }
  QString Titulo(int columna) const { return modelo_->Titulo(columna); }
  QString Texto(int fila, int columna) const { return modelo_->Texto(fila, columna); }
  // Sets a shown cell's text; a list that sorts itself puts the row in its
  // place again when the sorted column changed.
  void FijarTexto(int fila, int columna, const QString& texto);
  Qt::CheckState Marca(int fila) const { return modelo_->Marca(fila); }
  void FijarMarca(int fila, Qt::CheckState estado) { modelo_->FijarMarca(fila, estado); }
  // Shows the waiting rows; a list that sorts itself sorts them in.
  void Publicar();
  // Every row removed. The view lays itself out at once, so a paint while
  // a load waits shows the empty list as it is (no scroll bar of the rows
  // that went).
  void Vaciar() {
    modelo_->Vaciar();
    doItemsLayout();
  }

  // The current row (-1 for none), and making a row current and selected.
  int FilaActual() const;
  void FijarFilaActual(int fila);
  bool FilaSeleccionada(int fila) const;
  // The row's place on the viewport.
  QRect RectanguloFila(int fila) const;

 private:
  ModeloFilas* modelo_;
};

}  // namespace ui
