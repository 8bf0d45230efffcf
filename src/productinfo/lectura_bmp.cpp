#include <QIODevice>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <vector>

#include "productinfo/lector_bytes.h"
#include "productinfo/lectura_imagen.h"
#include "productinfo/reduccion.h"

namespace productinfo {

namespace {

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

Lectura LeerBmpReducida(QIODevice& origen, QSize destino, const std::atomic<bool>* cancelada) {
  const auto danada = [](const char* motivo) {
    return Lectura{Lectura::Estado::Danada, {}, motivo};
  };
  // The file header, then the bitmap header: the old core one (12 bytes) or
  // the info header and its later versions (40 to 124 bytes).
  LectorBytes bytes(origen, 64 * 1024);
  if (bytes.Siguiente() != 'B' || bytes.Siguiente() != 'M') return {};
  bytes.Saltar(8);  // the file's size and two reserved words
  const uint32_t datos = bytes.Pequeno();
  const uint32_t cabecera = bytes.Pequeno();
  const bool nucleo = cabecera == 12;
  if (bytes.Fin()) return danada(kMotivoIncompleta);
  if (!nucleo && (cabecera < 40 || cabecera > 124)) return danada(kMotivoCabecera);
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
  if (bytes.Fin()) return danada(kMotivoIncompleta);
  // Compressed rows are the toolkit's to read.
  if ((compresion == 1 && bits == 8) || (compresion == 2 && bits == 4)) return {};
  const bool paleta = bits == 1 || bits == 4 || bits == 8;
  const bool directa = bits == 16 || bits == 24 || bits == 32;
  if (!paleta && !directa) return danada(kMotivoCabecera);
  if (!(compresion == 0 || (campos && (bits == 16 || bits == 32)))) {
    return danada(kMotivoCompresion);
  }
  const int64_t alto = alto_con_signo < 0 ? -alto_con_signo : alto_con_signo;
  if (ancho <= 0 || alto <= 0 || alto > INT_MAX) return danada(kMotivoCabecera);
  // Rows of more than a million pixels (libpng's own limit) are left to the
  // toolkit, which reads them whole within its limit of memory.
  if (ancho > kAnchoMaximo) return {};
  const uint32_t fin_cabecera = std::max(14 + cabecera, posicion);
  if (!bytes.Saltar(fin_cabecera - posicion)) return danada(kMotivoIncompleta);
  posicion = fin_cabecera;

  // The colour masks: those of the file with bit fields, else the format's
  // own (5-5-5 in 16 bits, 8-8-8 in 32). Bit fields without any colour mask
  // read as the format's own too.
  Canal rojo, verde, azul, alfa;
  if (campos) {
    rojo = Canal(mascaras[0]);
    verde = Canal(mascaras[1]);
    azul = Canal(mascaras[2]);
    alfa = Canal(mascaras[3]);
  }
  if (rojo.mascara == 0 && verde.mascara == 0 && azul.mascara == 0) {
    if (bits == 16) {
      rojo = Canal(0x7C00);
      verde = Canal(0x03E0);
      azul = Canal(0x001F);
    } else if (bits == 32) {
      rojo = Canal(0xFF0000);
      verde = Canal(0xFF00);
      azul = Canal(0xFF);
    }
  }
  std::vector<QRgb> tabla;
  if (paleta) {
    // No more colours than the pixels can name: a larger count in the header
    // takes the first ones, the rest up to the pixel data is passed over.
    const uint32_t n = colores != 0 && colores <= (1u << bits) ? colores : (1u << bits);
    tabla.assign(1u << bits, qRgb(0, 0, 0));
    for (uint32_t i = 0; i < n; ++i) {
      const int b = bytes.Siguiente(), g = bytes.Siguiente(), r = bytes.Siguiente();
      if (!nucleo) bytes.Siguiente();
      if (r < 0) return danada(kMotivoIncompleta);
      tabla[i] = qRgb(r, g, b);
    }
    posicion += n * (nucleo ? 3 : 4);
  }
  if (datos < posicion) return danada(kMotivoCabecera);
  if (!bytes.Saltar(datos - posicion)) return danada(kMotivoIncompleta);

  // Rows come from the bottom unless the height is negative: then the copy
  // is made of the picture upside down and turned at the end.
  const QSize tamano(static_cast<int>(ancho), static_cast<int>(alto));
  Reduccion reduccion(tamano, destino.boundedTo(tamano).expandedTo(QSize(1, 1)), alfa.mascara != 0,
                      true);
  const size_t paso = ((size_t(ancho) * size_t(bits) + 31) / 32) * 4;
  // The last row is whole without its padding.
  const size_t util = (size_t(ancho) * size_t(bits) + 7) / 8;
  const bool bgr = bits == 24 || (rojo.mascara == 0xFF0000 && verde.mascara == 0xFF00 &&
                                  azul.mascara == 0xFF && alfa.mascara == 0);
  using Canales = Reduccion::Canales;
  std::vector<Canales> colores_tabla;
  for (QRgb c : tabla)
    colores_tabla.push_back(Canales{float(qRed(c)), float(qGreen(c)), float(qBlue(c)), 255.0f});
  const int bytes_pixel = bits / 8;
  const int n = static_cast<int>(ancho);
  std::vector<uint8_t> crudo(paso);
  for (int64_t y = 0; y < alto; ++y) {
    if (cancelada != nullptr && cancelada->load(std::memory_order_relaxed)) {
      return {Lectura::Estado::Cancelada, {}, {}};
    }
    const size_t pedidos = y + 1 < alto ? paso : util;
    if (bytes.LeerHasta(crudo.data(), paso) < pedidos) return danada(kMotivoIncompleta);
    ContarTrabajo(1);
    const uint8_t* fila = crudo.data();
    const int f = static_cast<int>(y);
    if (bits == 8) {
      reduccion.FilaDe(f, 0, 1, n, [&](int x) { return colores_tabla[fila[x]]; });
    } else if (paleta) {
      const unsigned mascara = (1u << bits) - 1;
      reduccion.FilaDe(f, 0, 1, n, [&](int x) {
        const size_t bit = size_t(x) * size_t(bits);
        return colores_tabla[(fila[bit / 8] >> (8 - bits - int(bit % 8))) & mascara];
      });
    } else if (bgr) {
      reduccion.FilaDe(f, 0, 1, n, [&](int x) {
        const uint8_t* p = fila + size_t(x) * size_t(bytes_pixel);
        return Canales{float(p[2]), float(p[1]), float(p[0]), 255.0f};
      });
    } else {
      reduccion.FilaDe(f, 0, 1, n, [&](int x) {
        const uint8_t* p = fila + size_t(x) * size_t(bytes_pixel);
        uint32_t v = 0;
        for (int i = 0; i < bytes_pixel; ++i) v |= uint32_t(p[i]) << (8 * i);
        return Canales{float(rojo.Valor(v, 0)), float(verde.Valor(v, 0)), float(azul.Valor(v, 0)),
                       float(alfa.Valor(v, 255))};
      });
    }
  }
  const QImage copia = reduccion.Resultado();
  return {Lectura::Estado::Leida, alto_con_signo < 0 ? copia : copia.mirrored(false, true), {}};
}

}  // namespace productinfo
