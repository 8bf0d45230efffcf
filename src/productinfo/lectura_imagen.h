#pragma once
// The picture decoders that keep a large picture's cost to that of its
// reduced copy, for the formats whose ordinary decoders hold the whole
// picture (rt_img_thumbs.h decides which one reads a picture):
//
// - PNG (through libpng) and BMP without compression, a row at a time (an
//   interlaced PNG, a pass at a time), each row averaged into the reduced
//   copy as it is read: the decoder holds the reduced copy with its sums (16
//   bytes a pixel of the copy: whole for an interlaced file, whose copy is
//   therefore kept within a million pixels, two rows of it otherwise), each
//   column's shares of the copy (12 bytes a column) and a few rows of the
//   file (a PNG's: libpng's two rows of raw data and one of 8-bit colour).
// - a progressive JPEG, from its DC coefficients alone (each 8 x 8 block's
//   mean), which the file sends in scans of their own: the decoder holds two
//   bytes a block and component, and reads past the scans of finer detail
//   without decoding them. The copy is an eighth of the picture on each side.
//   (The ordinary decoder holds every coefficient of the picture until its
//   last scan: two bytes a sample.)
//
// They read files from outside (a web server, folders): every size is
// checked before it is used, and their work is bounded by the file's own
// size (a JPEG scan whose data has ended is not walked to its end). Each
// stops soon after `cancelada` turns true (another thread may set it): a
// picture from the web is decoded within the request's wait, which Esc and
// the deadline end.
#include <QImage>
#include <QSize>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

class QIODevice;

namespace productinfo {

// What a decoder made of a file.
struct Lectura {
  enum class Estado {
    Leida,      // `imagen` holds the picture
    Ajena,      // not for this decoder: another format, or a kind it leaves to the toolkit
    Danada,     // the file is damaged; `motivo` says how when the decoder can tell
    Cancelada,  // `cancelada` turned true first
  };
  Estado estado = Estado::Ajena;
  QImage imagen;
  // For the operator, after "no se puede leer: "; empty when the decoder
  // cannot tell more than that the file is no picture or is damaged.
  std::string motivo;

  bool Leida() const { return estado == Estado::Leida; }
};

// The reasons the decoders give.
inline constexpr const char* kMotivoIncompleta = "el archivo está incompleto";
inline constexpr const char* kMotivoCabecera = "su cabecera no es válida";
inline constexpr const char* kMotivoCompresion = "su compresión no es válida o no se admite";

// The work the decoders have done in this process, in units that each cost
// about the same whatever the file: a row of a PNG or a BMP read, a JPEG's
// 8 x 8 block decoded. It only grows, and counts while a decode runs: a test
// can tell that one is under way, and how much one cost.
int64_t TrabajoDeLectura();
// Adds to it (the decoders, as they work).
void ContarTrabajo(int64_t unidades);

// The picture of a PNG file reduced as it is read to `destino` (see
// reduccion.h; an interlaced one to no more than a million pixels, its
// proportions kept). Ajena when the file is no PNG; Danada when libpng
// refuses it (incomplete when its data ends first).
Lectura LeerPngReducida(QIODevice& origen, QSize destino,
                        const std::atomic<bool>* cancelada = nullptr);

// The picture of a BMP file without compression (1, 4, 8, 16, 24 or 32 bits
// a pixel, bit fields included: without a colour mask, the format's own
// layout) reduced as it is read to `destino`, as LeerPngReducida does.
// Ajena for a file that is no BMP and for the kinds that are the toolkit's
// to read (compressed rows; rows of more than a million pixels); Danada with
// its reason for any other that cannot be read: a header that does not hold,
// another compression, pixel data that ends before the picture (the padding
// of the last row alone may be missing).
Lectura LeerBmpReducida(QIODevice& origen, QSize destino,
                        const std::atomic<bool>* cancelada = nullptr);

// What the frame header of a JPEG file says, read without decoding it.
struct CabeceraJpeg {
  QSize tamano;
  bool progresiva = false;  // progressive, Huffman-coded, 8 bits a sample
  // Progressive, whatever its coding (arithmetic-coded among them): its
  // scans each take a pass of the ordinary decoder over the whole picture.
  bool por_barridos = false;
  int componentes = 0;
  // The memory the ordinary decoder holds for a progressive file: every
  // coefficient of every component.
  qint64 bytes_coeficientes = 0;
};
// Reads from the device's position and puts it back there; nothing when the
// device holds no JPEG frame header (or cannot be read and put back).
std::optional<CabeceraJpeg> LeerCabeceraJpeg(QIODevice& origen);

// The most scans a progressive JPEG may have for the ordinary decoder, which
// passes over the whole picture once a scan (an ordinary file has about ten).
inline constexpr int kBarridosMaximos = 100;
// The scans (start-of-scan markers) of the JPEG file from the device's
// position, counted up to `tope` + 1; puts the device back. Nullopt when it
// cannot be read and put back.
std::optional<int> ContarBarridosJpeg(QIODevice& origen, int tope);

// A progressive JPEG's picture at an eighth of its size on each side (its
// sides divided by 8, rounded up), from the DC coefficients alone: each pixel
// is the mean of its 8 x 8 block, in colour as the ordinary decoder gives it.
// A scan whose data ends early leaves the rest of its blocks as they were, as
// the ordinary decoder does. Ajena for a file this decoder does not read
// (not progressive, not Huffman-coded, no JPEG); Danada for one damaged
// before its DC scans end.
Lectura LeerJpegProgresivaDc(QIODevice& origen, const std::atomic<bool>* cancelada = nullptr);

}  // namespace productinfo
