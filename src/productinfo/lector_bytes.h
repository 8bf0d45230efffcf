#pragma once
// A device's bytes read through a buffer of their own, for the decoders that
// parse a file byte by byte (BMP, JPEG).
#include <QIODevice>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace productinfo {

// The device's bytes through a buffer of their own.
class LectorBytes {
 public:
  LectorBytes(QIODevice& origen, size_t buffer) : origen_(origen), buffer_(buffer) {}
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
  // Passes over `n` bytes; False when the data ends first.
  bool Saltar(qint64 n) {
    while (n > 0) {
      if (pos_ == fin_datos_ && !Cargar()) return false;
      const size_t parte = static_cast<size_t>(std::min<qint64>(n, qint64(fin_datos_ - pos_)));
      pos_ += parte;
      n -= static_cast<qint64>(parte);
    }
    return true;
  }
  // `n` bytes into `destino`; False when the data ends first.
  bool Leer(uint8_t* destino, size_t n) { return LeerHasta(destino, n) == n; }
  // Up to `n` bytes into `destino`, as many as there are: how many.
  size_t LeerHasta(uint8_t* destino, size_t n) {
    size_t leidos = 0;
    while (leidos < n) {
      if (pos_ == fin_datos_ && !Cargar()) break;
      const size_t parte = std::min(n - leidos, fin_datos_ - pos_);
      std::copy_n(buffer_.data() + pos_, parte, destino + leidos);
      pos_ += parte;
      leidos += parte;
    }
    return leidos;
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

}  // namespace productinfo
