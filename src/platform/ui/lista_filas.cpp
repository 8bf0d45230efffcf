#include "platform/ui/lista_filas.h"

#include <QBrush>
#include <QCollator>
#include <QHeaderView>
#include <QLocale>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <numeric>

namespace ui {

ModeloFilas::ModeloFilas(QObject* parent) : QAbstractTableModel(parent) {}

void ModeloFilas::FijarTitulos(const QStringList& titulos) {
  const int antes = Columnas();
  const int despues = static_cast<int>(titulos.size());
  if (despues == antes) {
    titulos_ = titulos;
    if (despues > 0) emit headerDataChanged(Qt::Horizontal, 0, despues - 1);
    return;
  }
  // The cells are laid out by the column count: a new count starts the rows
  // afresh with empty cells of the new width.
  beginResetModel();
  ordenada_ = false;
  titulos_ = titulos;
  celdas_.assign(filas_.size() * static_cast<size_t>(despues), Celda());
  endResetModel();
}

QString ModeloFilas::Titulo(int columna) const {
  return columna >= 0 && columna < Columnas() ? titulos_[columna] : QString();
}

void ModeloFilas::Vaciar() {
  beginResetModel();
  filas_.clear();
  celdas_.clear();
  iconos_.clear();
  compartidos_.clear();
  publicadas_ = 0;
  ordenada_ = false;
  endResetModel();
}

int ModeloFilas::Agregar() {
  filas_.emplace_back();
  celdas_.resize(celdas_.size() + static_cast<size_t>(Columnas()));
  return static_cast<int>(filas_.size()) - 1;
}

void ModeloFilas::Reservar(int filas) {
  if (filas <= 0) return;
  filas_.reserve(static_cast<size_t>(filas));
  celdas_.reserve(static_cast<size_t>(filas) * static_cast<size_t>(Columnas()));
}

void ModeloFilas::Publicar() {
  const int total = FilasEnTotal();
  if (total == publicadas_) return;
  ordenada_ = false;
  beginInsertRows(QModelIndex(), publicadas_, total - 1);
  publicadas_ = total;
  endInsertRows();
}

void ModeloFilas::Cambio(int fila, int columna, int rol) {
  if (fila >= publicadas_) return;
  const QModelIndex i = index(fila, columna);
  emit dataChanged(i, i, {rol});
}

void ModeloFilas::CeldaCambiada(int fila, int columna) {
  ordenada_ = false;
  Cambio(fila, columna, Qt::DisplayRole);
}

int ModeloFilas::Compartir(const QString& texto) {
  compartidos_.push_back(texto);
  return static_cast<int>(compartidos_.size()) - 1;
}

QString ModeloFilas::TextoDe(const Celda& celda) const {
  switch (celda.tipo_) {
    case Celda::kNumero:
      return QString::number(celda.valor_);
    case Celda::kCompartida:
      return compartidos_[static_cast<size_t>(celda.valor_)];
    case Celda::kTexto:
      break;
  }
  return celda.texto_;
}

QString ModeloFilas::Texto(int fila, int columna) const {
  if (fila < 0 || fila >= FilasEnTotal() || columna < 0 || columna >= Columnas()) return {};
  return TextoDe(celdas_[static_cast<size_t>(fila) * static_cast<size_t>(Columnas()) +
                         static_cast<size_t>(columna)]);
}

void ModeloFilas::FijarClave(int fila, Celda valor) {
  filas_[static_cast<size_t>(fila)].clave = std::move(valor);
}

QString ModeloFilas::Clave(int fila) const {
  if (fila < 0 || fila >= FilasEnTotal()) return {};
  return prefijoClave_ + TextoDe(filas_[static_cast<size_t>(fila)].clave);
}

void ModeloFilas::FijarMarca(int fila, Qt::CheckState estado) {
  filas_[static_cast<size_t>(fila)].marca = static_cast<int8_t>(estado);
  Cambio(fila, 0, Qt::CheckStateRole);
}

bool ModeloFilas::TieneMarca(int fila) const {
  return fila >= 0 && fila < FilasEnTotal() && filas_[static_cast<size_t>(fila)].marca >= 0;
}

Qt::CheckState ModeloFilas::Marca(int fila) const {
  return TieneMarca(fila) ? static_cast<Qt::CheckState>(filas_[static_cast<size_t>(fila)].marca)
                          : Qt::Unchecked;
}

void ModeloFilas::FijarColor(int fila, const QColor& color, uint64_t columnas, bool negrita) {
  Fila& f = filas_[static_cast<size_t>(fila)];
  f.color = color.rgb();
  f.columnasColor = columnas;
  f.negrita = negrita;
  if (fila < publicadas_ && Columnas() > 0) {
    emit dataChanged(index(fila, 0), index(fila, Columnas() - 1),
                     {Qt::ForegroundRole, Qt::FontRole});
  }
}

void ModeloFilas::FijarIcono(int fila, const QIcon& icono) {
  Fila& f = filas_[static_cast<size_t>(fila)];
  if (f.icono < 0) {
    f.icono = static_cast<int>(iconos_.size());
    iconos_.push_back(icono);
  } else {
    iconos_[static_cast<size_t>(f.icono)] = icono;
  }
  Cambio(fila, 0, Qt::DecorationRole);
}

QIcon ModeloFilas::Icono(int fila) const {
  if (fila < 0 || fila >= FilasEnTotal()) return {};
  const int i = filas_[static_cast<size_t>(fila)].icono;
  return i < 0 ? QIcon() : iconos_[static_cast<size_t>(i)];
}

bool ModeloFilas::Coloreada(const Fila& f, int columna) const {
  if (f.columnasColor == 0) return false;
  return columna >= 63 ? (f.columnasColor >> 63) != 0 : ((f.columnasColor >> columna) & 1u) != 0;
}

int ModeloFilas::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : publicadas_;
}

int ModeloFilas::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Columnas();
}

QVariant ModeloFilas::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= publicadas_) return {};
  const int fila = index.row();
  const int columna = index.column();
  const Fila& f = filas_[static_cast<size_t>(fila)];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return Texto(fila, columna);
    case Qt::CheckStateRole:
      if (columna == 0 && f.marca >= 0) return static_cast<int>(f.marca);
      break;
    case Qt::ForegroundRole:
      if (Coloreada(f, columna)) return QBrush(QColor(f.color));
      break;
    case Qt::FontRole:
      if (f.negrita) return negrita_;
      break;
    case Qt::DecorationRole:
      if (columna == 0 && f.icono >= 0) return iconos_[static_cast<size_t>(f.icono)];
      break;
    case kRolClave:
      if (columna == 0) return Clave(fila);
      break;
    default:
      break;
  }
  return {};
}

bool ModeloFilas::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.row() >= publicadas_) return false;
  if (role == Qt::CheckStateRole && index.column() == 0) {
    FijarMarca(index.row(), static_cast<Qt::CheckState>(value.toInt()));
    return true;
  }
  if (role == Qt::DisplayRole || role == Qt::EditRole) {
    FijarCelda(index.row(), index.column(), Celda(value.toString()));
    return true;
  }
  return false;
}

Qt::ItemFlags ModeloFilas::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (index.column() == 0 && TieneMarca(index.row())) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant ModeloFilas::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return Titulo(section);
  return QAbstractTableModel::headerData(section, orientation, role);
}

void ModeloFilas::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= Columnas() || publicadas_ < 2) return;
  // A stable sort of rows already in that order changes nothing.
  if (ordenada_ && column == columnaOrden_ && order == orden_) return;
  const size_t n = static_cast<size_t>(publicadas_);
  const size_t columnas = static_cast<size_t>(Columnas());
  // The texts are looked at where they lie; only numbers are written out.
  const auto celda = [&](size_t fila) -> const Celda& {
    return celdas_[fila * columnas + static_cast<size_t>(column)];
  };
  size_t cifras = 0;
  for (size_t i = 0; i < n; ++i) cifras += celda(i).tipo_ == Celda::kNumero ? 1 : 0;
  std::vector<QString> numeros;
  numeros.reserve(cifras);  // never moves: the views below point into it
  std::vector<QStringView> textos(n);
  for (size_t i = 0; i < n; ++i) {
    const Celda& c = celda(i);
    switch (c.tipo_) {
      case Celda::kTexto:
        textos[i] = c.texto_;
        break;
      case Celda::kCompartida:
        textos[i] = compartidos_[static_cast<size_t>(c.valor_)];
        break;
      case Celda::kNumero:
        numeros.push_back(QString::number(c.valor_));
        textos[i] = numeros.back();
        break;
    }
  }
  const std::vector<int> orden =
      OrdenDeTextos(textos, QCollator(QLocale::system().collation()), order);
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Each shown row moves once, to its new place, following the cycles of
  // the new order (no text is copied).
  std::vector<int> nuevo(n);
  for (size_t i = 0; i < n; ++i) nuevo[static_cast<size_t>(orden[i])] = static_cast<int>(i);
  std::vector<bool> hecho(n, false);
  std::vector<Celda> guardadas(columnas);
  for (size_t inicio = 0; inicio < n; ++inicio) {
    if (hecho[inicio] || static_cast<size_t>(orden[inicio]) == inicio) continue;
    // Row `inicio` is put aside; the place it leaves takes the row that
    // goes there, and so on until the row put aside has its place.
    Fila fila = std::move(filas_[inicio]);
    const auto celdasDe = [&](size_t f) {
      return celdas_.begin() + static_cast<ptrdiff_t>(f * columnas);
    };
    std::move(celdasDe(inicio), celdasDe(inicio + 1), guardadas.begin());
    size_t lugar = inicio;
    for (;;) {
      hecho[lugar] = true;
      const size_t viene = static_cast<size_t>(orden[lugar]);
      if (viene == inicio) break;
      filas_[lugar] = std::move(filas_[viene]);
      std::move(celdasDe(viene), celdasDe(viene + 1), celdasDe(lugar));
      lugar = viene;
    }
    filas_[lugar] = std::move(fila);
    std::move(guardadas.begin(), guardadas.end(), celdasDe(lugar));
  }
  const QModelIndexList antes = persistentIndexList();
  QModelIndexList despues;
  despues.reserve(antes.size());
  for (const QModelIndex& i : antes) {
    despues << index(nuevo[static_cast<size_t>(i.row())], i.column());
  }
  changePersistentIndexList(antes, despues);
  ordenada_ = true;
  columnaOrden_ = column;
  orden_ = order;
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

namespace {

// Where a text's characters stand in the collation at its first level (the
// letters without their accents or case), for the characters up to U+00FF,
// learnt from the collator itself: 0 for a character the collation passes
// over, 255 for one it does not know. A text's ranks in a row give a key
// whose byte order is the collation's first level for texts of these
// characters, so most comparisons of a sort are a comparison of bytes.
class RangosLatinos {
 public:
  explicit RangosLatinos(const QCollator& collator) {
    const QString a("a");
    const QString b("b");
    std::vector<char16_t> caracteres;
    for (char16_t c = 0; c < 256; ++c) {
      const QString s(QChar{c});
      if (collator.compare(s + a, a) == 0) {
        rango_[c] = 0;
      } else {
        caracteres.push_back(c);
      }
    }
    std::stable_sort(caracteres.begin(), caracteres.end(), [&](char16_t x, char16_t y) {
      return collator.compare(QString(QChar{x}), QString(QChar{y})) < 0;
    });
    // Characters equal at the first level lie side by side once sorted;
    // x and y are equal there when "xb" follows "ya" and "yb" follows "xa".
    int rango = 0;
    for (size_t i = 0; i < caracteres.size(); ++i) {
      const QString x(QChar{caracteres[i]});
      const bool igual = i > 0 && [&] {
        const QString y(QChar{caracteres[i - 1]});
        return collator.compare(x + b, y + a) > 0 && collator.compare(y + b, x + a) > 0;
      }();
      if (!igual) ++rango;
      rango_[caracteres[i]] = static_cast<uint8_t>(std::min(rango, 254));
    }
    util_ = rango < 255;
  }
  bool Util() const { return util_; }
  // Writes the key of `texto` at `clave` (room for one byte a character);
  // its length.
  size_t Clave(QStringView texto, uint8_t* clave) const {
    const char16_t* c = texto.utf16();
    const char16_t* fin = c + texto.size();
    uint8_t* escrito = clave;
    for (; c != fin; ++c) {
      const uint8_t r = *c < 256 ? rango_[*c] : 255;
      *escrito = r;
      escrito += r != 0;
    }
    return static_cast<size_t>(escrito - clave);
  }

 private:
  uint8_t rango_[256] = {};
  bool util_ = false;
};

// The ranks of a collator's collation, learnt once a process for each
// locale and option the lists sort with.
const RangosLatinos& Rangos(const QCollator& collator) {
  struct Conocido {
    QLocale locale;
    Qt::CaseSensitivity caso;
    std::unique_ptr<RangosLatinos> rangos;
  };
  static std::mutex mutex;
  static std::vector<Conocido> conocidos;
  const QLocale locale = collator.locale();
  std::lock_guard<std::mutex> lock(mutex);
  for (const Conocido& c : conocidos) {
    if (c.locale == locale && c.caso == collator.caseSensitivity()) return *c.rangos;
  }
  conocidos.push_back(
      {locale, collator.caseSensitivity(), std::make_unique<RangosLatinos>(collator)});
  return *conocidos.back().rangos;
}

// A text in the sort: the first eight bytes of its key as one number (byte
// order kept), where the rest of the key lies, and its place in the list.
struct Entrada {
  uint64_t prefijo;
  uint32_t desde;
  uint32_t largo;
  int lugar;
};

}  // namespace

std::vector<int> OrdenDeTextos(const std::vector<QString>& textos, const QCollator& collator,
                               Qt::SortOrder orden) {
  return OrdenDeTextos(std::vector<QStringView>(textos.begin(), textos.end()), collator, orden);
}

std::vector<int> OrdenDeTextos(const std::vector<QStringView>& textos, const QCollator& collator,
                               Qt::SortOrder orden) {
  const size_t n = textos.size();
  std::vector<int> lugares(n);
  const bool ascendente = orden == Qt::AscendingOrder;
  const auto comparar = [&](int x, int y) {
    return collator.compare(textos[static_cast<size_t>(x)], textos[static_cast<size_t>(y)]);
  };
  // The collator's own order, stable; descending as the reverse comparison,
  // so rows of equal texts keep their order either way. (Comparing texts
  // stops at their first difference, cheaper than the collator's sort keys.)
  const auto comoElColador = [&] {
    std::iota(lugares.begin(), lugares.end(), 0);
    std::stable_sort(lugares.begin(), lugares.end(), [&](int x, int y) {
      return ascendente ? comparar(x, y) < 0 : comparar(y, x) < 0;
    });
    return lugares;
  };
  // The numeric mode and ignored punctuation order texts otherwise than
  // character by character.
  if (n < 2 || collator.numericMode() || collator.ignorePunctuation()) return comoElColador();
  const RangosLatinos& rangos = Rangos(collator);
  if (!rangos.Util()) return comoElColador();
  // The keys first: texts whose keys differ are ordered by them, the rest by
  // the collator. Then one pass with the collator over neighbours proves the
  // order its own stable sort gives; when a text of unusual characters
  // (one the collation expands or joins with the next) breaks it, the
  // collator's sort stands.
  size_t total = 0;
  for (const QStringView t : textos) total += static_cast<size_t>(t.size());
  if (total >= UINT32_MAX) return comoElColador();
  std::vector<uint8_t> claves(total);
  std::vector<Entrada> entradas(n);
  size_t desde = 0;
  for (size_t i = 0; i < n; ++i) {
    const size_t largo = rangos.Clave(textos[i], claves.data() + desde);
    uint64_t prefijo = 0;
    for (size_t k = 0; k < 8; ++k) {
      prefijo = (prefijo << 8) | (k < largo ? claves[desde + k] : 0u);
    }
    entradas[i] = {prefijo, static_cast<uint32_t>(desde), static_cast<uint32_t>(largo),
                   static_cast<int>(i)};
    desde += largo;
  }
  const auto antes = [&](const Entrada& x, const Entrada& y) {
    if (x.prefijo != y.prefijo) return x.prefijo < y.prefijo;
    const int c =
        std::memcmp(claves.data() + x.desde, claves.data() + y.desde, std::min(x.largo, y.largo));
    if (c != 0) return c < 0;
    if (x.largo != y.largo) return x.largo < y.largo;
    return comparar(x.lugar, y.lugar) < 0;
  };
  if (ascendente) {
    std::stable_sort(entradas.begin(), entradas.end(), antes);
  } else {
    std::stable_sort(entradas.begin(), entradas.end(),
                     [&](const Entrada& x, const Entrada& y) { return antes(y, x); });
  }
  for (size_t i = 0; i < n; ++i) lugares[i] = entradas[i].lugar;
  for (size_t i = 1; i < n; ++i) {
    const int x = lugares[i - 1];
    const int y = lugares[i];
    const int c = comparar(x, y);
    const bool enOrden = ascendente ? c < 0 : c > 0;
    if (!enOrden && !(c == 0 && x < y)) return comoElColador();
  }
  return lugares;
}

ListaFilas::ListaFilas(QWidget* parent) : QTreeView(parent), modelo_(new ModeloFilas(this)) {
  setModel(modelo_);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAllColumnsShowFocus(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void ListaFilas::FijarTexto(int fila, int columna, const QString& texto) {
  modelo_->FijarCelda(fila, columna, Celda(texto));
  if (isSortingEnabled() && columna == header()->sortIndicatorSection()) {
    modelo_->sort(columna, header()->sortIndicatorOrder());
  }
}

void ListaFilas::Publicar() {
  const bool ordenar = isSortingEnabled() && modelo_->FilasEnTotal() > modelo_->Filas();
  modelo_->Publicar();
  if (ordenar) modelo_->sort(header()->sortIndicatorSection(), header()->sortIndicatorOrder());
}

int ListaFilas::FilaActual() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() : -1;
}

void ListaFilas::FijarFilaActual(int fila) {
  if (fila < 0 || fila >= Filas()) {
    setCurrentIndex(QModelIndex());
    return;
  }
  setCurrentIndex(modelo_->index(fila, 0));
}

bool ListaFilas::FilaSeleccionada(int fila) const {
  return fila >= 0 && fila < Filas() && selectionModel() != nullptr &&
         selectionModel()->isRowSelected(fila, QModelIndex());
}

QRect ListaFilas::RectanguloFila(int fila) const {
  if (fila < 0 || fila >= Filas()) return {};
  return visualRect(modelo_->index(fila, 0));
}

}  // namespace ui
