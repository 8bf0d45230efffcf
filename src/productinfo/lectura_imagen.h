#pragma once
// The picture decoders that keep a large picture's cost to that of its
// reduced copy, for the formats whose ordinary decoders hold the whole
// picture (rt_img_thumbs.h decides which one reads a picture):
//
// - PNG (through libpng) and BMP without compression, a row at a time (an
//   interlaced PNG, a pass at a time), each row averaged into the reduced
//   copy as it is read: the decoder holds the reduced copy with its sums (16
//   bytes a pixel of the copy: whole for an interlaced file, whose copy is
//   therefore kept within a million pixels, two rows of it otherwise) and a
//   few rows of the file (a PNG's: libpng's two rows of raw data and one of
//   8-bit colour).
// - a progressive JPEG, from its DC coefficients alone (each 8 x 8 block's
//   mean), which the file sends in scans of their own: the decoder holds two
//   bytes a block and component, and reads past the scans of finer detail
//   without decoding them. The copy is an eighth of the picture on each side.
//   (The ordinary decoder holds every coefficient of the picture until its
//   last scan: two bytes a sample.)
#include <QImage>
#include <QSize>
#include <cstdint>
#include <optional>
#include <vector>

class QIODevice;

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

// The picture of a PNG file reduced as it is read to `destino` (see
// Reduccion; an interlaced one to no more than a million pixels, its
// proportions kept). A null image when the file cannot be read as a PNG.
QImage LeerPngReducida(QIODevice& origen, QSize destino);

// The picture of a BMP file without compression (1, 4, 8, 16, 24 or 32 bits
// a pixel, bit fields included) reduced as it is read to `destino`, as
// LeerPngReducida does. A null image for any other file (compressed rows
// among them), or one that cannot be read.
QImage LeerBmpReducida(QIODevice& origen, QSize destino);

// What the frame header of a JPEG file says, read without decoding it.
struct CabeceraJpeg {
  QSize tamano;
  bool progresiva = false;  // progressive, Huffman-coded, 8 bits a sample
  int componentes = 0;
  // The memory the ordinary decoder holds for a progressive file: every
  // coefficient of every component.
  qint64 bytes_coeficientes = 0;
};
// Reads from the device's position and puts it back there; nothing when the
// device holds no JPEG frame header (or cannot be read and put back).
std::optional<CabeceraJpeg> LeerCabeceraJpeg(QIODevice& origen);

// A progressive JPEG's picture at an eighth of its size on each side (its
// sides divided by 8, rounded up), from the DC coefficients alone: each pixel
// is the mean of its 8 x 8 block, in colour as the ordinary decoder gives it.
// A null image for a file this decoder does not read (not progressive, not
// Huffman-coded, damaged before its DC scans end).
QImage LeerJpegProgresivaDc(QIODevice& origen);

}  // namespace productinfo
