/*
 * Reduces a picture by area averaging: each source pixel adds its channels to the cells of the
 * copy it covers, weighted by the share covered. Empezar prepares a source row, fila_ gathers it
 * across the width, and Terminar spreads it over one or two rows of sums. Vaciar turns finished
 * sums into pixels and Resultado writes what remains. With en_orden_ only two rows of sums are
 * kept, so source rows must then come from top to bottom.
 */
#include "productinfo/reduccion.h"

#include <algorithm>

namespace productinfo {

Reduccion::Reduccion(QSize origen, QSize destino, bool alfa, bool en_orden)
    : origen_(origen),
      destino_(destino),
      alfa_(alfa),
      en_orden_(en_orden),
      escala_x_(double(destino.width()) / origen.width()),
      escala_y_(double(destino.height()) / origen.height()),
      copia_(destino, alfa ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32) {
  if (copia_.isNull()) return;
  // Two rows are enough in order because a source row reaches at most two rows of the copy,
  // provided the copy is not larger than the source.
  filas_ = en_orden ? std::min(2, destino.height()) : destino.height();
  sumas_.assign(size_t(filas_) * size_t(destino.width()), Canales{});
  fila_.assign(size_t(destino.width()), Canales{});
  columnas_.resize(size_t(origen.width()));
  for (int x = 0; x < origen.width(); ++x) {
    columnas_[size_t(x)] = PesoDe(x, escala_x_, destino.width());
  }
}

// Source pixel `i` covers [i, i + 1), that is [i * escala, (i + 1) * escala)
// of the copy: a share of one cell, or of two when it straddles their border.
Reduccion::Peso Reduccion::PesoDe(int i, double escala, int celdas) {
  const double desde = i * escala;
  const double hasta = desde + escala;
  // Going from 10 pixels to 4, the scale is 0.4 and pixel 2 covers 0.8 to 1.2: cell 0 and cell 1
  // get 0.2 each. Cell 0 then totals 0.4 + 0.4 + 0.2 = 1, so the sums need no division later. Both
  // tests against `celdas` keep rounding from reaching past the last cell.
  const int celda = std::min(static_cast<int>(desde), celdas - 1);
  const double borde = celda + 1.0;
  if (hasta <= borde || celda + 1 >= celdas) return {celda, float(escala), 0.0f};
  return {celda, float(borde - desde), float(hasta - borde)};
}

Reduccion::Canales* Reduccion::Sumas(int fila) {
  const int i = en_orden_ ? fila - primera_ : fila;
  // In order, a row already written or beyond the two kept has no sums, and callers must expect
  // null.
  if (i < 0 || i >= filas_) return nullptr;
  return sumas_.data() + size_t(i) * size_t(destino_.width());
}

// Writes the finished rows of the copy before `hasta` (in order: the rows
// kept move up as each is written; otherwise every row is kept and written).
void Reduccion::Vaciar(int hasta) {
  const size_t ancho = size_t(destino_.width());
  const auto escribir = [&](int fila, const Canales* sumas) {
    auto* pixeles = reinterpret_cast<QRgb*>(copia_.scanLine(fila));
    const auto valor = [](float v) { return std::clamp(static_cast<int>(v + 0.5f), 0, 255); };
    for (int x = 0; x < destino_.width(); ++x) {
      const Canales& s = sumas[x];
      if (alfa_) {
        const int a = valor(s[3]);
        // A premultiplied pixel may not have a colour above its alpha, which separate rounding
        // could cause.
        pixeles[x] =
            qRgba(std::min(valor(s[0]), a), std::min(valor(s[1]), a), std::min(valor(s[2]), a), a);
      } else {
        pixeles[x] = qRgb(valor(s[0]), valor(s[1]), valor(s[2]));
      }
    }
  };
  if (!en_orden_) {
    for (int fila = 0; fila < hasta; ++fila) escribir(fila, Sumas(fila));
    return;
  }
  hasta = std::min(hasta, destino_.height());
  while (primera_ < hasta) {
    escribir(primera_, sumas_.data());
    // Moves the second row to the front and clears the last one for the next row of the copy.
    std::copy(sumas_.begin() + ptrdiff_t(ancho), sumas_.end(), sumas_.begin());
    std::fill(sumas_.end() - ptrdiff_t(ancho), sumas_.end(), Canales{});
    ++primera_;
  }
}

bool Reduccion::Empezar(int y, int x0, int paso, int& n) {
  if (copia_.isNull() || y < 0 || y >= origen_.height() || x0 < 0 || paso < 1) return false;
  // Not past the picture's last column.
  if (x0 >= origen_.width()) {
    n = 0;
  } else {
    // With a width of 10, x0 = 3 and paso = 4, at most (9 - 3) / 4 + 1 = 2 pixels fit, at columns
    // 3 and 7.
    n = std::min(n, (origen_.width() - 1 - x0) / paso + 1);
  }
  // Later source rows cannot reach above this row's first cell, so everything before it is
  // finished.
  if (en_orden_) Vaciar(PesoDe(y, escala_y_, destino_.height()).celda);
  std::fill(fila_.begin(), fila_.end(), Canales{});
  return true;
}

// Must follow the filling of fila_, as the next Empezar clears it.
void Reduccion::Terminar(int y) {
  const Peso vertical = PesoDe(y, escala_y_, destino_.height());
  const auto sumar = [&](int fila, float peso) {
    Canales* sumas = Sumas(fila);
    if (sumas == nullptr) return;
    for (size_t k = 0; k < fila_.size(); ++k) sumas[k] += fila_[k] * peso;
  };
  sumar(vertical.celda, vertical.primera);
  if (vertical.segunda > 0.0f) sumar(vertical.celda + 1, vertical.segunda);
}

void Reduccion::Fila(int y, const uint8_t* rgba, int x0, int paso, int n) {
  FilaDe(y, x0, paso, n, [rgba](int i) {
    const uint8_t* p = rgba + 4 * size_t(i);
    return Canales{float(p[0]), float(p[1]), float(p[2]), float(p[3])};
  });
}

QImage Reduccion::Resultado() {
  if (copia_.isNull()) return {};
  // The last rows have no later source row to push them out, so they are written here.
  Vaciar(destino_.height());
  return copia_;
}

}  // namespace productinfo
