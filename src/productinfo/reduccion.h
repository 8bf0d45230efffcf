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
class Reduccion {
 public:
  // `en_orden`: the rows come top to bottom, each once, so only two rows of
  // the copy's sums are kept.
  Reduccion(QSize origen, QSize destino, bool alfa, bool en_orden);
  // The `n` pixels at `rgba`, of row `y`, at the columns x0, x0 + paso, ...
  void Fila(int y, const uint8_t* rgba, int x0, int paso, int n);
  QImage Resultado();

 private:
  struct Peso {
    int celda;      // the first cell of the copy the source pixel falls in
    float primera;  // its share in that cell
    float segunda;  // its share in the next one (0 when it falls in one)
  };
  static Peso PesoDe(int i, double escala, int celdas);
  float* Sumas(int fila);
  void Vaciar(int hasta);

  QSize origen_, destino_;
  bool alfa_, en_orden_;
  double escala_x_, escala_y_;
  QImage copia_;
  std::vector<float> sumas_;  // the copy's sums, rows primera_ .. primera_ + filas_ - 1
  std::vector<float> fila_;   // one source row's sums across the copy
  int filas_ = 0;
  int primera_ = 0;
};

}  // namespace productinfo
