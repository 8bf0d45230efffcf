#pragma once
// The reduction of a picture to a smaller copy while its rows are read, for
// the decoders of lectura_imagen.h: every pixel of the copy is the mean of
// the part of the picture it covers.
#include <QImage>
#include <QSize>
#include <cstdint>
#include <vector>

namespace productinfo {

// A picture's size in pixels averaged down to `destino` (a size no larger
// than the source on either side), every pixel of the copy the mean of the
// part of the picture it covers. The rows come in any order (an interlaced
// file's passes), each with its pixels in 8-bit R, G, B, A order, not
// premultiplied; a picture with alpha gives a premultiplied copy.
//
// Each source pixel adds its four channels, times its share of a cell of
// the copy, to that cell (and to the next when it straddles their border):
// the shares of each column are worked out once (12 bytes a column of the
// picture), and the four channels are added as one vector.
class Reduccion {
 public:
  // The four channels of a pixel, or of a cell's sums.
  using Canales = float __attribute__((vector_size(16)));

  // `en_orden`: the rows come top to bottom, each once, so only two rows of
  // the copy's sums are kept.
  Reduccion(QSize origen, QSize destino, bool alfa, bool en_orden);
  // The `n` pixels at `rgba`, of row `y`, at the columns x0, x0 + paso, ...
  void Fila(int y, const uint8_t* rgba, int x0, int paso, int n);
  // The same for pixels that `pixel`(i) gives for i = 0 to n - 1 (R, G, B,
  // A, each 0 to 255), for a decoder whose rows come in another layout.
  template <class Pixel>
  void FilaDe(int y, int x0, int paso, int n, Pixel pixel);
  QImage Resultado();

 private:
  struct Peso {
    int celda;      // the first cell of the copy the source pixel falls in
    float primera;  // its share in that cell
    float segunda;  // its share in the next one (0 when it falls in one)
  };
  static Peso PesoDe(int i, double escala, int celdas);
  // Begins row `y`: its sums emptied; false when the row is not to be read.
  bool Empezar(int y, int x0, int paso, int& n);
  // Adds the row's sums into the copy's.
  void Terminar(int y);
  Canales* Sumas(int fila);
  void Vaciar(int hasta);

  QSize origen_, destino_;
  bool alfa_, en_orden_;
  double escala_x_, escala_y_;
  QImage copia_;
  std::vector<Peso> columnas_;  // each source column's shares
  std::vector<Canales> sumas_;  // the copy's sums, rows primera_ .. primera_ + filas_ - 1
  std::vector<Canales> fila_;   // one source row's sums across the copy
  int filas_ = 0;
  int primera_ = 0;
};

template <class Pixel>
void Reduccion::FilaDe(int y, int x0, int paso, int n, Pixel pixel) {
  if (!Empezar(y, x0, paso, n)) return;
  if (n > 0) {
    Canales* celdas = fila_.data();
    const Peso* columna = columnas_.data() + x0;
    // The cell the pixels fall in is summed in a register until they move on
    // to the next, in the same order as in memory.
    int actual = columna->celda;
    Canales suma = celdas[actual];
    const auto sumar = [&](const Canales& canal, const Peso& w) {
      if (w.celda != actual) {
        celdas[actual] = suma;
        actual = w.celda;
        suma = celdas[actual];
      }
      suma += canal * w.primera;
      if (w.segunda > 0.0f) celdas[actual + 1] += canal * w.segunda;
    };
    const size_t salto = size_t(paso);
    if (alfa_) {
      for (size_t i = 0, k = 0; i < size_t(n); ++i, k += salto) {
        const Canales canal = pixel(int(i));
        const float f = canal[3] / 255.0f;
        sumar(canal * Canales{f, f, f, 1.0f}, columna[k]);
      }
    } else {
      for (size_t i = 0, k = 0; i < size_t(n); ++i, k += salto) sumar(pixel(int(i)), columna[k]);
    }
    celdas[actual] = suma;
  }
  Terminar(y);
}

}  // namespace productinfo
