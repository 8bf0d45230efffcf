#include "productinfo/lectura_imagen.h"

#include <png.h>

#include <QIODevice>
#include <algorithm>
#include <array>
#include <climits>
#include <vector>

namespace productinfo {

// -- the reduction -------------------------------------------------------------

Reduccion::Reduccion(QSize origen, QSize destino, bool alfa, bool en_orden)
    : origen_(origen),
      destino_(destino),
      alfa_(alfa),
      en_orden_(en_orden),
      escala_x_(double(destino.width()) / origen.width()),
      escala_y_(double(destino.height()) / origen.height()),
      copia_(destino, alfa ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32) {
  filas_ = en_orden ? std::min(2, destino.height()) : destino.height();
  sumas_.assign(size_t(filas_) * size_t(destino.width()) * 4, 0.0f);
  fila_.assign(size_t(destino.width()) * 4, 0.0f);
}

// Source pixel `i` covers [i, i + 1), that is [i * escala, (i + 1) * escala)
// of the copy: a share of one cell, or of two when it straddles their border.
Reduccion::Peso Reduccion::PesoDe(int i, double escala, int celdas) {
  const double desde = i * escala;
  const double hasta = desde + escala;
  const int celda = std::min(static_cast<int>(desde), celdas - 1);
  const double borde = celda + 1.0;
  if (hasta <= borde || celda + 1 >= celdas) return {celda, float(escala), 0.0f};
  return {celda, float(borde - desde), float(hasta - borde)};
}

float* Reduccion::Sumas(int fila) {
  const int i = en_orden_ ? fila - primera_ : fila;
  if (i < 0 || i >= filas_) return nullptr;
  return sumas_.data() + size_t(i) * size_t(destino_.width()) * 4;
}

// Writes the finished rows of the copy before `hasta` (in order: the rows
// kept move up as each is written; otherwise every row is kept and written).
void Reduccion::Vaciar(int hasta) {
  const size_t ancho = size_t(destino_.width()) * 4;
  const auto escribir = [&](int fila, const float* sumas) {
    auto* pixeles = reinterpret_cast<QRgb*>(copia_.scanLine(fila));
    const auto valor = [](float v) { return std::clamp(static_cast<int>(v + 0.5f), 0, 255); };
    for (int x = 0; x < destino_.width(); ++x) {
      const float* s = sumas + 4 * x;
      if (alfa_) {
        const int a = valor(s[3]);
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
    std::copy(sumas_.begin() + ancho, sumas_.end(), sumas_.begin());
    std::fill(sumas_.end() - ancho, sumas_.end(), 0.0f);
    ++primera_;
  }
}

void Reduccion::Fila(int y, const uint8_t* rgba, int x0, int paso, int n) {
  if (copia_.isNull() || y < 0 || y >= origen_.height()) return;
  const Peso vertical = PesoDe(y, escala_y_, destino_.height());
  if (en_orden_) Vaciar(vertical.celda);
  std::fill(fila_.begin(), fila_.end(), 0.0f);
  for (int i = 0; i < n; ++i) {
    const int x = x0 + i * paso;
    if (x >= origen_.width()) break;
    const uint8_t* p = rgba + 4 * size_t(i);
    float canal[4] = {float(p[0]), float(p[1]), float(p[2]), float(p[3])};
    if (alfa_) {
      const float f = canal[3] / 255.0f;
      for (int c = 0; c < 3; ++c) canal[c] *= f;
    }
    const Peso horizontal = PesoDe(x, escala_x_, destino_.width());
    float* celda = fila_.data() + 4 * size_t(horizontal.celda);
    for (int c = 0; c < 4; ++c) celda[c] += canal[c] * horizontal.primera;
    if (horizontal.segunda > 0.0f) {
      for (int c = 0; c < 4; ++c) celda[4 + c] += canal[c] * horizontal.segunda;
    }
  }
  const auto sumar = [&](int fila, float peso) {
    float* sumas = Sumas(fila);
    if (sumas == nullptr) return;
    for (size_t k = 0; k < fila_.size(); ++k) sumas[k] += fila_[k] * peso;
  };
  sumar(vertical.celda, vertical.primera);
  if (vertical.segunda > 0.0f) sumar(vertical.celda + 1, vertical.segunda);
}

QImage Reduccion::Resultado() {
  if (copia_.isNull()) return {};
  Vaciar(destino_.height());
  return copia_;
}

// -- PNG -----------------------------------------------------------------------

namespace {

void LeerDatosPng(png_structp png, png_bytep datos, size_t largo) {
  auto* origen = static_cast<QIODevice*>(png_get_io_ptr(png));
  size_t leidos = 0;
  while (leidos < largo) {
    const qint64 n =
        origen->read(reinterpret_cast<char*>(datos) + leidos, static_cast<qint64>(largo - leidos));
    if (n <= 0) png_error(png, "end of data");
    leidos += static_cast<size_t>(n);
  }
}

[[noreturn]] void ErrorPng(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void AvisoPng(png_structp, png_const_charp) {}

constexpr qint64 kCopiaEntrelazadaMaxima = 1024 * 1024;

// What a decode owns, outside the frame that libpng may jump back to.
struct LecturaPng {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::optional<Reduccion> reduccion;
  std::vector<uint8_t> fila;
  LecturaPng() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorPng, AvisoPng);
    if (png != nullptr) info = png_create_info_struct(png);
  }
  ~LecturaPng() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
  LecturaPng(const LecturaPng&) = delete;
  LecturaPng& operator=(const LecturaPng&) = delete;
};

// Runs libpng over the file into `l.reduccion`; False on any error (libpng
// jumps back here: no object of this frame needs its destructor).
bool DecodificarPng(LecturaPng& l, QIODevice& origen, QSize destino) {
  png_structp png = l.png;
  png_infop info = l.info;
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &origen, LeerDatosPng);
  png_read_info(png, info);
  const png_uint_32 ancho = png_get_image_width(png, info);
  const png_uint_32 alto = png_get_image_height(png, info);
  if (ancho == 0 || alto == 0 || ancho > INT_MAX / 4 || alto > INT_MAX) return false;
  const int tipo = png_get_color_type(png, info);
  const bool alfa =
      (tipo & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_set_expand(png);
  if (png_get_bit_depth(png, info) == 16) png_set_scale_16(png);
  if ((tipo & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  if (!alfa) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(ancho) * 4) return false;

  const QSize tamano(static_cast<int>(ancho), static_cast<int>(alto));
  QSize reducido = destino.boundedTo(tamano).expandedTo(QSize(1, 1));
  const bool entrelazada = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
  // An interlaced file's copy keeps all its sums until the last pass: it is
  // kept within a million pixels (16 MB of sums), more than a form shows.
  if (entrelazada && qint64(reducido.width()) * reducido.height() > kCopiaEntrelazadaMaxima) {
    reducido = reducido.scaled(1024, 1024, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
  }
  l.reduccion.emplace(tamano, reducido, alfa, !entrelazada);
  l.fila.resize(size_t(ancho) * 4);
  // Without libpng's own interlace handling an interlaced file comes as its
  // seven passes, each a small picture of its own.
  const int pasadas = entrelazada ? PNG_INTERLACE_ADAM7_PASSES : 1;
  for (int pasada = 0; pasada < pasadas; ++pasada) {
    const png_uint_32 filas = entrelazada ? PNG_PASS_ROWS(alto, pasada) : alto;
    const png_uint_32 columnas = entrelazada ? PNG_PASS_COLS(ancho, pasada) : ancho;
    if (filas == 0 || columnas == 0) continue;
    const int y0 = entrelazada ? PNG_PASS_START_ROW(pasada) : 0;
    const int paso_y = entrelazada ? PNG_PASS_ROW_OFFSET(pasada) : 1;
    const int x0 = entrelazada ? PNG_PASS_START_COL(pasada) : 0;
    const int paso_x = entrelazada ? PNG_PASS_COL_OFFSET(pasada) : 1;
    for (png_uint_32 i = 0; i < filas; ++i) {
      png_read_row(png, l.fila.data(), nullptr);
      l.reduccion->Fila(y0 + static_cast<int>(i) * paso_y, l.fila.data(), x0, paso_x,
                        static_cast<int>(columnas));
    }
  }
  return true;
}

}  // namespace

QImage LeerPngReducida(QIODevice& origen, QSize destino) {
  LecturaPng lectura;
  if (lectura.info == nullptr) return {};
  if (!DecodificarPng(lectura, origen, destino)) return {};
  return lectura.reduccion->Resultado();
}

// -- BMP -----------------------------------------------------------------------

namespace {

// The device's bytes through a buffer of their own.
class Bytes {
 public:
  Bytes(QIODevice& origen, size_t buffer) : origen_(origen), buffer_(buffer) {}
  // The next byte; -1 at the end of the data.
  int Siguiente() {
    if (pos_ == fin_datos_ && !Cargar()) return -1;
    return buffer_[pos_++];
  }
  // A big-endian 16-bit number; -1 at the end of the data.
  int Doble() {
    const int alto = Siguiente();
    const int bajo = Siguiente();
    return alto < 0 || bajo < 0 ? -1 : (alto << 8) | bajo;
  }
  // A little-endian 32-bit number (with `bytes_` 2, a 16-bit one); 0 past
  // the end of the data, which Fin tells.
  uint32_t Pequeno(int bytes_ = 4) {
    uint32_t v = 0;
    for (int i = 0; i < bytes_; ++i) {
      const int c = Siguiente();
      if (c < 0) fin_ = true;
      v |= uint32_t(c < 0 ? 0 : c) << (8 * i);
    }
    return v;
  }
  bool Fin() const { return fin_; }
  bool Saltar(qint64 n) {
    for (qint64 i = 0; i < n; ++i) {
      if (Siguiente() < 0) return false;
    }
    return true;
  }
  // `n` bytes into `destino`; False when the data ends first.
  bool Leer(uint8_t* destino, size_t n) {
    while (n > 0) {
      if (pos_ == fin_datos_ && !Cargar()) return false;
      const size_t parte = std::min(n, fin_datos_ - pos_);
      std::copy_n(buffer_.data() + pos_, parte, destino);
      pos_ += parte;
      destino += parte;
      n -= parte;
    }
    return true;
  }

 private:
  bool Cargar() {
    const qint64 n =
        origen_.read(reinterpret_cast<char*>(buffer_.data()), static_cast<qint64>(buffer_.size()));
    if (n <= 0) return false;
    pos_ = 0;
    fin_datos_ = static_cast<size_t>(n);
    return true;
  }

  QIODevice& origen_;
  std::vector<uint8_t> buffer_;
  size_t pos_ = 0;
  size_t fin_datos_ = 0;
  bool fin_ = false;
};

constexpr int64_t kAnchoMaximo = 1'000'000;

// A colour channel of a bit-field pixel: its mask's place and width, as 8
// bits the way the toolkit reads it (a 5-bit 31 is 248).
struct Canal {
  uint32_t mascara = 0;
  int desplazamiento = 0;
  int bits = 0;
  explicit Canal(uint32_t m = 0) : mascara(m) {
    if (m == 0) return;
    while (((m >> desplazamiento) & 1) == 0) ++desplazamiento;
    for (uint32_t resto = m >> desplazamiento; resto != 0; resto >>= 1) ++bits;
  }
  // The channel's value; `ausente` when there is no mask.
  int Valor(uint32_t pixel, int ausente) const {
    if (mascara == 0) return ausente;
    const uint32_t v = (pixel & mascara) >> desplazamiento;
    return static_cast<int>(bits <= 8 ? v << (8 - bits) : v >> (bits - 8));
  }
};

}  // namespace

QImage LeerBmpReducida(QIODevice& origen, QSize destino) {
  // The file header, then the bitmap header: the old core one (12 bytes) or
  // the info header and its later versions (40 to 124 bytes).
  Bytes bytes(origen, 64 * 1024);
  if (bytes.Siguiente() != 'B' || bytes.Siguiente() != 'M') return {};
  bytes.Saltar(8);  // the file's size and two reserved words
  const uint32_t datos = bytes.Pequeno();
  const uint32_t cabecera = bytes.Pequeno();
  const bool nucleo = cabecera == 12;
  if (!nucleo && (cabecera < 40 || cabecera > 124)) return {};
  const int64_t ancho = nucleo ? int16_t(bytes.Pequeno(2)) : int32_t(bytes.Pequeno());
  const int64_t alto_con_signo = nucleo ? int16_t(bytes.Pequeno(2)) : int32_t(bytes.Pequeno());
  bytes.Pequeno(2);  // planes
  const int bits = static_cast<int>(bytes.Pequeno(2));
  uint32_t compresion = 0;
  uint32_t colores = 0;
  uint32_t posicion = 14 + (nucleo ? 12 : 40);
  if (!nucleo) {
    compresion = bytes.Pequeno();
    bytes.Saltar(12);  // the data's size and the resolution
    colores = bytes.Pequeno();
    bytes.Pequeno();  // the important colours
  }
  // Bit fields (16 and 32 bits a pixel): the masks are in the header from
  // its version 2 on, else right after it (alpha with compression 6).
  const bool campos = compresion == 3 || compresion == 6;
  uint32_t mascaras[4] = {};
  if (cabecera >= 52 || campos) {
    const int n = cabecera >= 56 || compresion == 6 ? 4 : 3;
    for (int i = 0; i < n; ++i) mascaras[i] = bytes.Pequeno();
    posicion += 4 * uint32_t(n);
  }
  const uint32_t fin_cabecera = std::max(14 + cabecera, posicion);
  const int64_t alto = alto_con_signo < 0 ? -alto_con_signo : alto_con_signo;
  const bool paleta = bits == 1 || bits == 4 || bits == 8;
  const bool sin_comprimir =
      (compresion == 0 && (paleta || bits == 16 || bits == 24 || bits == 32)) ||
      (campos && (bits == 16 || bits == 32));
  // Rows of more than a million pixels (libpng's own limit) are left to the
  // toolkit, which reads them whole within its limit of memory.
  if (bytes.Fin() || !sin_comprimir || ancho <= 0 || alto <= 0 || ancho > kAnchoMaximo ||
      alto > INT_MAX || !bytes.Saltar(fin_cabecera - posicion)) {
    return {};
  }
  posicion = fin_cabecera;
  Canal rojo, verde, azul, alfa;
  if (campos) {
    rojo = Canal(mascaras[0]);
    verde = Canal(mascaras[1]);
    azul = Canal(mascaras[2]);
    alfa = Canal(mascaras[3]);
  } else if (bits == 16) {
    rojo = Canal(0x7C00);
    verde = Canal(0x03E0);
    azul = Canal(0x001F);
  }
  std::vector<QRgb> tabla;
  if (paleta) {
    const uint32_t n = colores != 0 && colores <= (1u << bits) ? colores : (1u << bits);
    tabla.assign(1u << bits, qRgb(0, 0, 0));
    for (uint32_t i = 0; i < n; ++i) {
      const int b = bytes.Siguiente(), g = bytes.Siguiente(), r = bytes.Siguiente();
      if (!nucleo) bytes.Siguiente();
      if (r < 0) return {};
      tabla[i] = qRgb(r, g, b);
    }
    posicion += n * (nucleo ? 3 : 4);
  }
  if (datos < posicion || !bytes.Saltar(datos - posicion)) return {};

  // Rows come from the bottom unless the height is negative: then the copy
  // is made of the picture upside down and turned at the end.
  const QSize tamano(static_cast<int>(ancho), static_cast<int>(alto));
  Reduccion reduccion(tamano, destino.boundedTo(tamano).expandedTo(QSize(1, 1)), alfa.mascara != 0,
                      true);
  const size_t paso = ((size_t(ancho) * size_t(bits) + 31) / 32) * 4;
  std::vector<uint8_t> crudo(paso);
  std::vector<uint8_t> fila(size_t(ancho) * 4);
  for (int64_t y = 0; y < alto; ++y) {
    if (!bytes.Leer(crudo.data(), paso)) return {};
    for (int64_t x = 0; x < ancho; ++x) {
      QRgb c;
      if (paleta) {
        const size_t bit = size_t(x) * size_t(bits);
        c = tabla[(crudo[bit / 8] >> (8 - bits - int(bit % 8))) & ((1u << bits) - 1)];
      } else if (rojo.mascara == 0) {
        const uint8_t* p = crudo.data() + size_t(x) * size_t(bits / 8);
        c = qRgb(p[2], p[1], p[0]);
      } else {
        const uint8_t* p = crudo.data() + size_t(x) * size_t(bits / 8);
        uint32_t v = 0;
        for (int i = 0; i < bits / 8; ++i) v |= uint32_t(p[i]) << (8 * i);
        c = qRgba(rojo.Valor(v, 0), verde.Valor(v, 0), azul.Valor(v, 0), alfa.Valor(v, 255));
      }
      uint8_t* q = fila.data() + 4 * size_t(x);
      q[0] = uint8_t(qRed(c));
      q[1] = uint8_t(qGreen(c));
      q[2] = uint8_t(qBlue(c));
      q[3] = uint8_t(qAlpha(c));
    }
    reduccion.Fila(static_cast<int>(y), fila.data(), 0, 1, static_cast<int>(ancho));
  }
  const QImage copia = reduccion.Resultado();
  return alto_con_signo < 0 ? copia : copia.mirrored(false, true);
}

// -- JPEG ----------------------------------------------------------------------

namespace {

// The next marker's code, past anything that is not one (entropy-coded data,
// its stuffed 0xFF bytes, fill bytes); -1 at the end of the data.
int SiguienteMarcador(Bytes& bytes) {
  for (;;) {
    int c = bytes.Siguiente();
    if (c < 0) return -1;
    if (c != 0xFF) continue;
    do {
      c = bytes.Siguiente();
    } while (c == 0xFF);
    if (c < 0) return -1;
    if (c != 0) return c;
  }
}

bool EsReinicio(int marcador) { return marcador >= 0xD0 && marcador <= 0xD7; }

bool EsMarcadorDeCuadro(int marcador) {
  return marcador >= 0xC0 && marcador <= 0xCF && marcador != 0xC4 && marcador != 0xC8 &&
         marcador != 0xCC;
}

struct Componente {
  int id = 0;
  int h = 1;
  int v = 1;
  int tabla_q = 0;
  int bloques_x = 0;  // the blocks the component's samples fill
  int bloques_y = 0;
  int rejilla_x = 0;  // the blocks of its whole MCUs
  int rejilla_y = 0;
  int q_dc = 0;  // the DC quantizer, taken at the component's first scan
  bool con_dc = false;
  int prediccion = 0;
  int tabla_dc = 0;
  std::vector<int16_t> dc;
};

struct Cuadro {
  int ancho = 0;
  int alto = 0;
  int h_max = 1;
  int v_max = 1;
  int mcus_x = 0;
  int mcus_y = 0;
  std::vector<Componente> componentes;
};

int Techo(int a, int b) { return (a + b - 1) / b; }

// The frame header after its marker: 8-bit samples, 1 to 4 components.
bool LeerCuadro(Bytes& bytes, Cuadro& cuadro) {
  const int largo = bytes.Doble();
  const int precision = bytes.Siguiente();
  cuadro.alto = bytes.Doble();
  cuadro.ancho = bytes.Doble();
  const int n = bytes.Siguiente();
  if (largo != 8 + 3 * n || precision != 8 || cuadro.alto <= 0 || cuadro.ancho <= 0 || n < 1 ||
      n > 4) {
    return false;
  }
  cuadro.componentes.resize(static_cast<size_t>(n));
  for (Componente& c : cuadro.componentes) {
    c.id = bytes.Siguiente();
    const int muestreo = bytes.Siguiente();
    c.tabla_q = bytes.Siguiente();
    c.h = muestreo >> 4;
    c.v = muestreo & 15;
    if (c.tabla_q < 0 || c.tabla_q > 3 || c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4) return false;
    cuadro.h_max = std::max(cuadro.h_max, c.h);
    cuadro.v_max = std::max(cuadro.v_max, c.v);
  }
  cuadro.mcus_x = Techo(cuadro.ancho, 8 * cuadro.h_max);
  cuadro.mcus_y = Techo(cuadro.alto, 8 * cuadro.v_max);
  for (Componente& c : cuadro.componentes) {
    c.bloques_x = Techo(Techo(cuadro.ancho * c.h, cuadro.h_max), 8);
    c.bloques_y = Techo(Techo(cuadro.alto * c.v, cuadro.v_max), 8);
    c.rejilla_x = cuadro.mcus_x * c.h;
    c.rejilla_y = cuadro.mcus_y * c.v;
  }
  return true;
}

// A Huffman table for DC differences (the decoding of the standard's
// figure F.16).
struct TablaHuffman {
  bool definida = false;
  int maximo[17] = {};
  int primero[17] = {};
  int indice[17] = {};
  uint8_t valores[256] = {};
};

bool LeerTablasHuffman(Bytes& bytes, int largo, std::array<TablaHuffman, 4>& dc) {
  largo -= 2;
  while (largo > 0) {
    const int clase_id = bytes.Siguiente();
    if (clase_id < 0 || largo < 17) return false;
    int cuentas[17] = {};
    int total = 0;
    for (int l = 1; l <= 16; ++l) {
      cuentas[l] = bytes.Siguiente();
      if (cuentas[l] < 0) return false;
      total += cuentas[l];
    }
    largo -= 17 + total;
    if (total > 256 || largo < 0) return false;
    const int clase = clase_id >> 4;
    const int id = clase_id & 15;
    if (clase != 0 || id > 3) {
      if (!bytes.Saltar(total)) return false;
      continue;
    }
    TablaHuffman& t = dc[static_cast<size_t>(id)];
    for (int k = 0; k < total; ++k) {
      const int v = bytes.Siguiente();
      if (v < 0) return false;
      t.valores[k] = static_cast<uint8_t>(v);
    }
    int codigo = 0;
    int k = 0;
    for (int l = 1; l <= 16; ++l) {
      t.indice[l] = k;
      t.primero[l] = codigo;
      codigo += cuentas[l];
      k += cuentas[l];
      t.maximo[l] = cuentas[l] != 0 ? codigo - 1 : -1;
      codigo <<= 1;
    }
    t.definida = true;
  }
  return largo == 0;
}

// The bits of a scan's entropy-coded data; once a marker is met, zeros.
class Bits {
 public:
  explicit Bits(Bytes& bytes) : bytes_(bytes) {}
  int Bit() {
    if (quedan_ == 0) Cargar();
    --quedan_;
    return (byte_ >> quedan_) & 1;
  }
  int Varios(int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) v = (v << 1) | Bit();
    return v;
  }
  // The value of `t`'s next code; -1 for a code the table does not have.
  int Decodificar(const TablaHuffman& t) {
    int codigo = Bit();
    for (int l = 1; l <= 16; ++l) {
      if (codigo <= t.maximo[l]) return t.valores[t.indice[l] + codigo - t.primero[l]];
      codigo = (codigo << 1) | Bit();
    }
    return -1;
  }
  // At a restart interval's end: the bits left are dropped and the restart
  // marker read. False when the next marker is another.
  bool Reiniciar() {
    quedan_ = 0;
    if (marcador_ < 0) marcador_ = SiguienteMarcador(bytes_);
    if (!EsReinicio(marcador_)) return false;
    marcador_ = -1;
    return true;
  }
  // The marker after the scan (-1 at the end of the data).
  int Marcador() {
    if (marcador_ < 0 && !fin_) marcador_ = SiguienteMarcador(bytes_);
    return marcador_;
  }

 private:
  void Cargar() {
    quedan_ = 8;
    byte_ = 0;
    if (marcador_ >= 0 || fin_) return;
    int c = bytes_.Siguiente();
    if (c == 0xFF) {
      int d;
      do {
        d = bytes_.Siguiente();
      } while (d == 0xFF);
      if (d == 0) {
        byte_ = 0xFF;
      } else if (d < 0) {
        fin_ = true;
      } else {
        marcador_ = d;
      }
    } else if (c < 0) {
      fin_ = true;
    } else {
      byte_ = c;
    }
  }

  Bytes& bytes_;
  int byte_ = 0;
  int quedan_ = 0;
  int marcador_ = -1;
  bool fin_ = false;
};

int Extender(int v, int s) { return v < (1 << (s - 1)) ? v - (1 << s) + 1 : v; }

struct Barrido {
  std::vector<Componente*> componentes;
  int ss = 0, se = 0, ah = 0, al = 0;
};

// One DC scan (first or refining) into the components' DC coefficients.
// Returns the marker after it, or -2 when the data is not a valid scan.
int DecodificarDc(Bytes& bytes, Cuadro& cuadro, Barrido& barrido, int reinicio,
                  const std::array<TablaHuffman, 4>& tablas) {
  const bool entrelazado = barrido.componentes.size() > 1;
  const int mcus_x = entrelazado ? cuadro.mcus_x : barrido.componentes[0]->bloques_x;
  const int mcus_y = entrelazado ? cuadro.mcus_y : barrido.componentes[0]->bloques_y;
  const int limite = 32767 >> barrido.al;
  Bits bits(bytes);
  for (Componente* c : barrido.componentes) c->prediccion = 0;
  const qint64 total = qint64(mcus_x) * mcus_y;
  for (qint64 m = 0; m < total; ++m) {
    if (reinicio > 0 && m > 0 && m % reinicio == 0) {
      if (!bits.Reiniciar()) return -2;
      for (Componente* c : barrido.componentes) c->prediccion = 0;
    }
    const int mx = static_cast<int>(m % mcus_x);
    const int my = static_cast<int>(m / mcus_x);
    for (Componente* c : barrido.componentes) {
      const int nx = entrelazado ? c->h : 1;
      const int ny = entrelazado ? c->v : 1;
      for (int by = 0; by < ny; ++by) {
        for (int bx = 0; bx < nx; ++bx) {
          const size_t bloque = size_t(my * ny + by) * size_t(c->rejilla_x) + size_t(mx * nx + bx);
          int16_t& coeficiente = c->dc[bloque];
          if (barrido.ah == 0) {
            const int s = bits.Decodificar(tablas[static_cast<size_t>(c->tabla_dc)]);
            if (s < 0 || s > 15) return -2;
            if (s > 0) c->prediccion += Extender(bits.Varios(s), s);
            if (c->prediccion > limite || c->prediccion < -limite) return -2;
            coeficiente = static_cast<int16_t>(c->prediccion * (1 << barrido.al));
          } else if (bits.Bit() != 0) {
            coeficiente = static_cast<int16_t>(coeficiente | (1 << barrido.al));
          }
        }
      }
    }
  }
  return bits.Marcador();
}

// The colour conversions of the ordinary decoder, in its fixed point.
struct TablasYCbCr {
  int cr_r[256], cb_b[256], cr_g[256], cb_g[256];
  TablasYCbCr() {
    constexpr int kBits = 16;
    const auto fijo = [](double x) { return static_cast<int>(x * (1 << kBits) + 0.5); };
    for (int i = 0; i < 256; ++i) {
      const int x = i - 128;
      cr_r[i] = (fijo(1.40200) * x + (1 << (kBits - 1))) >> kBits;
      cb_b[i] = (fijo(1.77200) * x + (1 << (kBits - 1))) >> kBits;
      cr_g[i] = -fijo(0.71414) * x;
      cb_g[i] = -fijo(0.34414) * x + (1 << (kBits - 1));
    }
  }
  void Rgb(int y, int cb, int cr, int& r, int& g, int& b) const {
    r = std::clamp(y + cr_r[cr], 0, 255);
    g = std::clamp(y + ((cb_g[cb] + cr_g[cr]) >> 16), 0, 255);
    b = std::clamp(y + cb_b[cb], 0, 255);
  }
};

enum class Color { kGris, kYCbCr, kRgb, kCmyk, kYcck };

QImage Colorear(const Cuadro& cuadro, Color color) {
  const int ancho = Techo(cuadro.ancho, 8);
  const int alto = Techo(cuadro.alto, 8);
  QImage imagen(ancho, alto, QImage::Format_RGB32);
  if (imagen.isNull()) return {};
  static const TablasYCbCr tablas;
  const size_t n = cuadro.componentes.size();
  int muestra[4] = {};
  for (int y = 0; y < alto; ++y) {
    auto* pixeles = reinterpret_cast<QRgb*>(imagen.scanLine(y));
    for (int x = 0; x < ancho; ++x) {
      for (size_t k = 0; k < n; ++k) {
        const Componente& c = cuadro.componentes[k];
        const int bx = std::min(x * c.h / cuadro.h_max, c.rejilla_x - 1);
        const int by = std::min(y * c.v / cuadro.v_max, c.rejilla_y - 1);
        const int dc = c.dc[size_t(by) * size_t(c.rejilla_x) + size_t(bx)];
        // The 1 x 1 inverse transform: the block's mean, level-shifted.
        muestra[k] = std::clamp(((dc * c.q_dc + 4) >> 3) + 128, 0, 255);
      }
      int r = muestra[0], g = muestra[0], b = muestra[0];
      switch (color) {
        case Color::kGris:
          break;
        case Color::kRgb:
          g = muestra[1];
          b = muestra[2];
          break;
        case Color::kYCbCr:
          tablas.Rgb(muestra[0], muestra[1], muestra[2], r, g, b);
          break;
        case Color::kCmyk:
        case Color::kYcck: {
          int c = muestra[0], m = muestra[1], a = muestra[2];
          if (color == Color::kYcck) {
            tablas.Rgb(muestra[0], muestra[1], muestra[2], c, m, a);
            c = 255 - c;
            m = 255 - m;
            a = 255 - a;
          }
          // Stored inverted, as Adobe writes it.
          const int k = muestra[3];
          r = k * c / 255;
          g = k * m / 255;
          b = k * a / 255;
          break;
        }
      }
      pixeles[x] = qRgb(r, g, b);
    }
  }
  return imagen;
}

struct Marcas {
  bool jfif = false;
  bool adobe = false;
  int transformacion = -1;
};

Color ColorDe(const Cuadro& cuadro, const Marcas& marcas) {
  const auto& c = cuadro.componentes;
  if (c.size() == 1) return Color::kGris;
  if (c.size() == 4) {
    return marcas.adobe && marcas.transformacion == 0 ? Color::kCmyk
           : marcas.adobe                             ? Color::kYcck
                                                      : Color::kCmyk;
  }
  if (marcas.jfif) return Color::kYCbCr;
  if (marcas.adobe) return marcas.transformacion == 0 ? Color::kRgb : Color::kYCbCr;
  if (c[0].id == 'R' && c[1].id == 'G' && c[2].id == 'B') return Color::kRgb;
  return Color::kYCbCr;
}

// An application segment: the JFIF and Adobe marks are noted.
bool LeerAplicacion(Bytes& bytes, int marcador, int largo, Marcas& marcas) {
  std::array<int, 12> cabeza{};
  const int leer = std::min(largo - 2, static_cast<int>(cabeza.size()));
  for (int i = 0; i < leer; ++i) {
    cabeza[static_cast<size_t>(i)] = bytes.Siguiente();
    if (cabeza[static_cast<size_t>(i)] < 0) return false;
  }
  const auto empieza = [&](const char* texto, int n) {
    if (leer < n) return false;
    for (int i = 0; i < n; ++i) {
      if (cabeza[static_cast<size_t>(i)] != static_cast<unsigned char>(texto[i])) return false;
    }
    return true;
  };
  if (marcador == 0xE0 && empieza("JFIF\0", 5)) marcas.jfif = true;
  if (marcador == 0xEE && empieza("Adobe", 5) && leer >= 12) {
    marcas.adobe = true;
    marcas.transformacion = cabeza[11];
  }
  return bytes.Saltar(largo - 2 - leer);
}

bool LeerCuantificacion(Bytes& bytes, int largo, std::array<int, 4>& q_dc) {
  largo -= 2;
  while (largo > 0) {
    const int pq_tq = bytes.Siguiente();
    if (pq_tq < 0) return false;
    const bool doble = (pq_tq >> 4) != 0;
    const int id = pq_tq & 15;
    if (id > 3) return false;
    const int q = doble ? bytes.Doble() : bytes.Siguiente();
    if (q <= 0) return false;
    q_dc[static_cast<size_t>(id)] = q;
    if (!bytes.Saltar(doble ? 126 : 63)) return false;
    largo -= doble ? 129 : 65;
  }
  return largo == 0;
}

bool LeerBarrido(Bytes& bytes, Cuadro& cuadro, Barrido& barrido) {
  const int largo = bytes.Doble();
  const int n = bytes.Siguiente();
  if (n < 1 || n > 4 || largo != 6 + 2 * n) return false;
  barrido.componentes.clear();
  for (int i = 0; i < n; ++i) {
    const int id = bytes.Siguiente();
    const int tablas = bytes.Siguiente();
    auto it = std::find_if(cuadro.componentes.begin(), cuadro.componentes.end(),
                           [&](const Componente& c) { return c.id == id; });
    if (it == cuadro.componentes.end() || tablas < 0) return false;
    it->tabla_dc = tablas >> 4;
    if (it->tabla_dc > 3) return false;
    barrido.componentes.push_back(&*it);
  }
  barrido.ss = bytes.Siguiente();
  barrido.se = bytes.Siguiente();
  const int aproximacion = bytes.Siguiente();
  if (aproximacion < 0) return false;
  barrido.ah = aproximacion >> 4;
  barrido.al = aproximacion & 15;
  return barrido.al <= 13;
}

}  // namespace

std::optional<CabeceraJpeg> LeerCabeceraJpeg(QIODevice& origen) {
  if (origen.isSequential()) return std::nullopt;
  const qint64 inicio = origen.pos();
  std::optional<CabeceraJpeg> cabecera;
  {
    Bytes bytes(origen, 4096);
    if (bytes.Siguiente() == 0xFF && bytes.Siguiente() == 0xD8) {
      for (;;) {
        const int marcador = SiguienteMarcador(bytes);
        if (marcador < 0 || marcador == 0xD9 || marcador == 0xDA) break;
        if (EsMarcadorDeCuadro(marcador)) {
          Cuadro cuadro;
          if (!LeerCuadro(bytes, cuadro)) break;
          CabeceraJpeg leida;
          leida.tamano = QSize(cuadro.ancho, cuadro.alto);
          leida.componentes = static_cast<int>(cuadro.componentes.size());
          leida.progresiva = marcador == 0xC2;
          for (const Componente& c : cuadro.componentes) {
            // The ordinary decoder's coefficient arrays: 64 two-byte
            // coefficients a block, rows and columns rounded up to whole
            // sampling groups.
            leida.bytes_coeficientes +=
                qint64(Techo(c.bloques_x, c.h) * c.h) * qint64(Techo(c.bloques_y, c.v) * c.v) * 128;
          }
          cabecera = leida;
          break;
        }
        if (EsReinicio(marcador) || marcador == 0x01) continue;
        const int largo = bytes.Doble();
        if (largo < 2 || !bytes.Saltar(largo - 2)) break;
      }
    }
  }
  if (!origen.seek(inicio)) return std::nullopt;
  return cabecera;
}

QImage LeerJpegProgresivaDc(QIODevice& origen) {
  Bytes bytes(origen, 64 * 1024);
  if (bytes.Siguiente() != 0xFF || bytes.Siguiente() != 0xD8) return {};
  Cuadro cuadro;
  Marcas marcas;
  std::array<TablaHuffman, 4> tablas;
  std::array<int, 4> q_dc{};
  int reinicio = 0;
  bool con_cuadro = false;
  int marcador = SiguienteMarcador(bytes);
  while (marcador >= 0 && marcador != 0xD9) {
    if (EsReinicio(marcador) || marcador == 0x01) {
      marcador = SiguienteMarcador(bytes);
      continue;
    }
    if (marcador == 0xDA) {
      Barrido barrido;
      if (!con_cuadro || !LeerBarrido(bytes, cuadro, barrido)) return {};
      if (barrido.ss != 0) {
        // Finer detail: read past it.
        do {
          marcador = SiguienteMarcador(bytes);
        } while (EsReinicio(marcador));
        continue;
      }
      if (barrido.se != 0) return {};
      for (Componente* c : barrido.componentes) {
        if (barrido.ah == 0) {
          if (!tablas[static_cast<size_t>(c->tabla_dc)].definida) return {};
          if (!c->con_dc) c->q_dc = q_dc[static_cast<size_t>(c->tabla_q)];
          if (c->q_dc <= 0) return {};
          c->con_dc = true;
        } else if (!c->con_dc) {
          return {};
        }
      }
      marcador = DecodificarDc(bytes, cuadro, barrido, reinicio, tablas);
      if (marcador == -2) return {};
      continue;
    }
    if (EsMarcadorDeCuadro(marcador)) {
      if (marcador != 0xC2 || con_cuadro || !LeerCuadro(bytes, cuadro)) return {};
      for (Componente& c : cuadro.componentes) {
        c.dc.assign(size_t(c.rejilla_x) * size_t(c.rejilla_y), 0);
      }
      con_cuadro = true;
      marcador = SiguienteMarcador(bytes);
      continue;
    }
    const int largo = bytes.Doble();
    if (largo < 2) return {};
    bool bien = true;
    if (marcador == 0xC4) {
      bien = LeerTablasHuffman(bytes, largo, tablas);
    } else if (marcador == 0xDB) {
      bien = LeerCuantificacion(bytes, largo, q_dc);
    } else if (marcador == 0xDD) {
      reinicio = bytes.Doble();
      bien = largo == 4 && reinicio >= 0;
    } else if (marcador >= 0xE0 && marcador <= 0xEF) {
      bien = LeerAplicacion(bytes, marcador, largo, marcas);
    } else {
      bien = bytes.Saltar(largo - 2);
    }
    if (!bien) return {};
    marcador = SiguienteMarcador(bytes);
  }
  if (!con_cuadro) return {};
  for (const Componente& c : cuadro.componentes) {
    if (!c.con_dc) return {};
  }
  return Colorear(cuadro, ColorDe(cuadro, marcas));
}

}  // namespace productinfo
