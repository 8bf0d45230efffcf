#include <QIODevice>
#include <algorithm>
#include <array>
#include <atomic>
#include <optional>
#include <vector>

#include "productinfo/lector_bytes.h"
#include "productinfo/lectura_imagen.h"

namespace productinfo {

namespace {

// The next marker's code, past anything that is not one (entropy-coded data,
// its stuffed 0xFF bytes, fill bytes); -1 at the end of the data.
int SiguienteMarcador(LectorBytes& bytes) {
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
bool LeerCuadro(LectorBytes& bytes, Cuadro& cuadro) {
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

bool LeerTablasHuffman(LectorBytes& bytes, int largo, std::array<TablaHuffman, 4>& dc) {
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
  explicit Bits(LectorBytes& bytes) : bytes_(bytes) {}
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
  // The scan's data has ended: a marker or the end of the file was met
  // where its bits were wanted (they read as zeros since).
  bool Agotados() const { return marcador_ >= 0 || fin_; }
  // The marker met (-1 when none).
  int Visto() const { return marcador_; }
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

  LectorBytes& bytes_;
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

constexpr int kDcInvalido = -2;
constexpr int kDcCancelado = -3;

// One DC scan (first or refining) into the components' DC coefficients.
// Returns the marker after it, kDcInvalido when the data is not a valid
// scan, kDcCancelado when `cancelada` turned true.
//
// Where the scan's data ends early (a marker or the end of the file comes
// where its bits are wanted), the MCU under way takes zeros and the rest of
// the scan is left as it was, up to the next restart marker when one comes
// next, as the ordinary decoder does: every block decoded takes at least one
// bit of the file, so the work is bounded by the file's size, not by the
// picture's whatever the number of scans.
int DecodificarDc(LectorBytes& bytes, Cuadro& cuadro, Barrido& barrido, int reinicio,
                  const std::array<TablaHuffman, 4>& tablas, const std::atomic<bool>* cancelada) {
  const bool entrelazado = barrido.componentes.size() > 1;
  const int mcus_x = entrelazado ? cuadro.mcus_x : barrido.componentes[0]->bloques_x;
  const int mcus_y = entrelazado ? cuadro.mcus_y : barrido.componentes[0]->bloques_y;
  const int limite = 32767 >> barrido.al;
  Bits bits(bytes);
  for (Componente* c : barrido.componentes) c->prediccion = 0;
  int bloques_mcu = 0;
  for (const Componente* c : barrido.componentes) bloques_mcu += entrelazado ? c->h * c->v : 1;
  const qint64 total = qint64(mcus_x) * mcus_y;
  int64_t bloques = 0;
  for (qint64 m = 0; m < total; ++m) {
    if (reinicio > 0 && m > 0 && m % reinicio == 0) {
      if (!bits.Reiniciar()) return kDcInvalido;
      for (Componente* c : barrido.componentes) c->prediccion = 0;
    }
    const int mx = static_cast<int>(m % mcus_x);
    const int my = static_cast<int>(m / mcus_x);
    if (mx == 0) {
      ContarTrabajo(bloques);
      bloques = 0;
      if (cancelada != nullptr && cancelada->load(std::memory_order_relaxed)) return kDcCancelado;
    }
    for (Componente* c : barrido.componentes) {
      const int nx = entrelazado ? c->h : 1;
      const int ny = entrelazado ? c->v : 1;
      for (int by = 0; by < ny; ++by) {
        for (int bx = 0; bx < nx; ++bx) {
          const size_t bloque = size_t(my * ny + by) * size_t(c->rejilla_x) + size_t(mx * nx + bx);
          int16_t& coeficiente = c->dc[bloque];
          if (barrido.ah == 0) {
            const int s = bits.Decodificar(tablas[static_cast<size_t>(c->tabla_dc)]);
            if (s < 0 || s > 15) return kDcInvalido;
            if (s > 0) c->prediccion += Extender(bits.Varios(s), s);
            if (c->prediccion > limite || c->prediccion < -limite) return kDcInvalido;
            coeficiente = static_cast<int16_t>(c->prediccion * (1 << barrido.al));
          } else if (bits.Bit() != 0) {
            coeficiente = static_cast<int16_t>(coeficiente | (1 << barrido.al));
          }
        }
      }
    }
    bloques += bloques_mcu;
    if (bits.Agotados()) {
      if (reinicio == 0 || !EsReinicio(bits.Visto())) break;
      // On to the end of the restart interval, where its marker is read.
      m = (m / reinicio + 1) * reinicio - 1;
    }
  }
  ContarTrabajo(bloques);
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
bool LeerAplicacion(LectorBytes& bytes, int marcador, int largo, Marcas& marcas) {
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

bool LeerCuantificacion(LectorBytes& bytes, int largo, std::array<int, 4>& q_dc) {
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

bool LeerBarrido(LectorBytes& bytes, Cuadro& cuadro, Barrido& barrido) {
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
  // An interleaved scan's MCU holds at most 10 blocks.
  if (n > 1) {
    int bloques = 0;
    for (const Componente* c : barrido.componentes) bloques += c->h * c->v;
    if (bloques > 10) return false;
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
    LectorBytes bytes(origen, 4096);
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
          leida.por_barridos =
              marcador == 0xC2 || marcador == 0xC6 || marcador == 0xCA || marcador == 0xCE;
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

std::optional<int> ContarBarridosJpeg(QIODevice& origen, int tope) {
  if (origen.isSequential()) return std::nullopt;
  const qint64 inicio = origen.pos();
  int barridos = 0;
  {
    LectorBytes bytes(origen, 64 * 1024);
    if (bytes.Siguiente() == 0xFF && bytes.Siguiente() == 0xD8) {
      int marcador = SiguienteMarcador(bytes);
      while (marcador >= 0 && marcador != 0xD9) {
        if (!EsReinicio(marcador) && marcador != 0x01) {
          const int largo = bytes.Doble();
          if (largo < 2 || !bytes.Saltar(largo - 2)) break;
          if (marcador == 0xDA && ++barridos > tope) break;
        }
        // Past the segment (and a scan's entropy-coded data) to the next.
        marcador = SiguienteMarcador(bytes);
      }
    }
  }
  if (!origen.seek(inicio)) return std::nullopt;
  return barridos;
}

Lectura LeerJpegProgresivaDc(QIODevice& origen, const std::atomic<bool>* cancelada) {
  const Lectura danada{Lectura::Estado::Danada, {}, {}};
  LectorBytes bytes(origen, 64 * 1024);
  if (bytes.Siguiente() != 0xFF || bytes.Siguiente() != 0xD8) return {};
  Cuadro cuadro;
  Marcas marcas;
  std::array<TablaHuffman, 4> tablas;
  std::array<int, 4> q_dc{};
  int reinicio = 0;
  bool con_cuadro = false;
  int marcador = SiguienteMarcador(bytes);
  while (marcador >= 0 && marcador != 0xD9) {
    if (cancelada != nullptr && cancelada->load(std::memory_order_relaxed)) {
      return {Lectura::Estado::Cancelada, {}, {}};
    }
    if (EsReinicio(marcador) || marcador == 0x01) {
      marcador = SiguienteMarcador(bytes);
      continue;
    }
    if (marcador == 0xDA) {
      Barrido barrido;
      if (!con_cuadro || !LeerBarrido(bytes, cuadro, barrido)) return danada;
      if (barrido.ss != 0) {
        // Finer detail: read past it.
        do {
          marcador = SiguienteMarcador(bytes);
        } while (EsReinicio(marcador));
        continue;
      }
      if (barrido.se != 0) return danada;
      for (Componente* c : barrido.componentes) {
        if (barrido.ah == 0) {
          if (!tablas[static_cast<size_t>(c->tabla_dc)].definida) return danada;
          if (!c->con_dc) c->q_dc = q_dc[static_cast<size_t>(c->tabla_q)];
          if (c->q_dc <= 0) return danada;
          c->con_dc = true;
        } else if (!c->con_dc) {
          return danada;
        }
      }
      marcador = DecodificarDc(bytes, cuadro, barrido, reinicio, tablas, cancelada);
      if (marcador == kDcCancelado) return {Lectura::Estado::Cancelada, {}, {}};
      if (marcador == kDcInvalido) return danada;
      continue;
    }
    if (EsMarcadorDeCuadro(marcador)) {
      // Another kind of frame is the ordinary decoder's.
      if (marcador != 0xC2) return con_cuadro ? danada : Lectura{};
      if (con_cuadro || !LeerCuadro(bytes, cuadro)) return danada;
      for (Componente& c : cuadro.componentes) {
        c.dc.assign(size_t(c.rejilla_x) * size_t(c.rejilla_y), 0);
      }
      con_cuadro = true;
      marcador = SiguienteMarcador(bytes);
      continue;
    }
    const int largo = bytes.Doble();
    if (largo < 2) return danada;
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
    if (!bien) return danada;
    marcador = SiguienteMarcador(bytes);
  }
  if (!con_cuadro) return danada;
  for (const Componente& c : cuadro.componentes) {
    if (!c.con_dc) return danada;
  }
  QImage imagen = Colorear(cuadro, ColorDe(cuadro, marcas));
  if (imagen.isNull()) return danada;
  return {Lectura::Estado::Leida, std::move(imagen), {}};
}

}  // namespace productinfo
