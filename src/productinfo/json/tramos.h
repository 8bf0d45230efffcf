#pragma once
// Tramos<T>: an array that grows in pieces of a fixed size instead of one
// block that doubles. Growing never holds an old and a new copy at once and
// never moves what is stored, so the memory it takes stays in proportion to
// what it holds (at most one piece more). Used by the JSON reader for its
// values and its working stack.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace json::detalle {

template <typename T, std::size_t kBits>
class Tramos {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  static constexpr std::size_t kTramo = std::size_t{1} << kBits;

  std::size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }

  T& operator[](std::size_t i) { return tramos_[i >> kBits][i & (kTramo - 1)]; }
  const T& operator[](std::size_t i) const { return tramos_[i >> kBits][i & (kTramo - 1)]; }

  void push_back(const T& v) {
    if (n_ == tramos_.size() * kTramo) Nuevo();
    (*this)[n_++] = v;
  }

  // Appends `cuantos` copies of `v`.
  void Crecer(std::size_t cuantos, const T& v) {
    for (std::size_t k = 0; k < cuantos; ++k) push_back(v);
  }

  // Appends `cuantos` elements from `desde`.
  void Agregar(const T* desde, std::size_t cuantos) {
    while (cuantos > 0) {
      if (n_ == tramos_.size() * kTramo) Nuevo();
      const std::size_t libre = kTramo - (n_ & (kTramo - 1));
      const std::size_t k = std::min(libre, cuantos);
      std::memcpy(&(*this)[n_], desde, k * sizeof(T));
      n_ += k;
      desde += k;
      cuantos -= k;
    }
  }

  // Moves the elements from `desde` to the end onto the end of `destino`,
  // leaving `desde` elements here. Each piece is given back once copied, so
  // the move never holds the elements twice; one spare piece is kept for the
  // next growth.
  void MoverCola(Tramos& destino, std::size_t desde) {
    const std::size_t primero = desde >> kBits;
    for (std::size_t i = desde; i < n_;) {
      const std::size_t t = i >> kBits;
      const std::size_t k = std::min(kTramo - (i & (kTramo - 1)), n_ - i);
      destino.Agregar(&(*this)[i], k);
      i += k;
      if (t > primero + 1) tramos_[t].reset();
    }
    n_ = desde;
    tramos_.resize(std::min(tramos_.size(), primero + 2));
  }

 private:
  void Nuevo() { tramos_.push_back(std::make_unique_for_overwrite<T[]>(kTramo)); }

  std::vector<std::unique_ptr<T[]>> tramos_;
  std::size_t n_ = 0;
};

}  // namespace json::detalle
