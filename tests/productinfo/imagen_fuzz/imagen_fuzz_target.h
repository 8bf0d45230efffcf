#pragma once
// One input of the picture fuzz target: the PNG, BMP and JPEG decoders of
// lectura_imagen.h over the same bytes, each reducing to a small copy, as the
// program calls them (a JPEG's DC decoder only within the limit of pixels,
// which the program checks first). Shared by the fuzzer and by the test that
// replays the seed corpus in every build.
#include <QBuffer>
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "productinfo/lectura_imagen.h"
#include "productinfo/rt_img_thumbs.h"

namespace imagenfuzz {

// The box the decoders reduce to.
inline constexpr QSize kDestino{48, 40};

// What one decoder made of the bytes, and the work it counted.
struct Resultado {
  productinfo::Lectura lectura;
  int64_t trabajo = 0;
};

inline Resultado Correr(const uint8_t* data, std::size_t size,
                        const std::function<productinfo::Lectura(QIODevice&)>& decodificar) {
  QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  const int64_t antes = productinfo::TrabajoDeLectura();
  Resultado r{decodificar(buffer), 0};
  r.trabajo = productinfo::TrabajoDeLectura() - antes;
  return r;
}

inline Resultado Png(const uint8_t* data, std::size_t size) {
  return Correr(data, size, [](QIODevice& d) { return productinfo::LeerPngReducida(d, kDestino); });
}
inline Resultado Bmp(const uint8_t* data, std::size_t size) {
  return Correr(data, size, [](QIODevice& d) { return productinfo::LeerBmpReducida(d, kDestino); });
}
// Nothing (Ajena) for a picture above the program's limit of pixels.
inline Resultado JpegDc(const uint8_t* data, std::size_t size) {
  return Correr(data, size, [](QIODevice& d) {
    const auto cabecera = productinfo::LeerCabeceraJpeg(d);
    if (cabecera && qint64(cabecera->tamano.width()) * cabecera->tamano.height() >
                        productinfo::kPixelesMaximos) {
      return productinfo::Lectura{};
    }
    return productinfo::LeerJpegProgresivaDc(d);
  });
}

// The promises every decode keeps: a picture exactly when it was read, no
// larger than asked (a JPEG's, an eighth of the picture), a reason only from
// those the decoders give.
inline bool Coherente(const productinfo::Lectura& l, std::optional<QSize> maximo) {
  using Estado = productinfo::Lectura::Estado;
  if (l.imagen.isNull() != (l.estado != Estado::Leida)) return false;
  if (l.estado == Estado::Leida && maximo &&
      (l.imagen.width() > maximo->width() || l.imagen.height() > maximo->height())) {
    return false;
  }
  if (l.estado != Estado::Danada && !l.motivo.empty()) return false;
  return l.motivo.empty() || l.motivo == productinfo::kMotivoIncompleta ||
         l.motivo == productinfo::kMotivoCabecera || l.motivo == productinfo::kMotivoCompresion;
}

// Runs one input; false when a promise of a decoder is broken (the fuzzer
// then aborts). The work of each is bounded by the input's size: a BMP row
// takes four bytes of it (the last, one); a JPEG block decoded at least one
// bit; a PNG row at least a byte of the inflated data, which deflate makes at
// most 1032 times larger.
inline bool UnaEntrada(const uint8_t* data, std::size_t size) {
  const int64_t n = static_cast<int64_t>(size);
  const Resultado png = Png(data, size);
  if (!Coherente(png.lectura, kDestino) || png.trabajo > 1032 * n + 1) return false;
  const Resultado bmp = Bmp(data, size);
  if (!Coherente(bmp.lectura, kDestino) || bmp.trabajo > n / 4 + 1) return false;
  const Resultado dc = JpegDc(data, size);
  if (!Coherente(dc.lectura, std::nullopt) || dc.trabajo > 8 * n) return false;
  QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  const std::optional<int> barridos = productinfo::ContarBarridosJpeg(buffer, 3);
  return barridos && *barridos <= 4 && buffer.pos() == 0;
}

}  // namespace imagenfuzz
