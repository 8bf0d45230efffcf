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
#include <optional>

class QIODevice;

namespace productinfo {

// The picture of a PNG file reduced as it is read to `destino` (see
// reduccion.h; an interlaced one to no more than a million pixels, its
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
