#include "platform/basic/paginas_grandes.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <utility>

namespace basic {

namespace {

std::atomic<std::size_t> gEnUso{0};
std::atomic<std::size_t> gPico{0};

void Contar(std::size_t mas, std::size_t menos) {
  const std::size_t ahora = gEnUso.fetch_add(mas - menos, std::memory_order_relaxed) + mas - menos;
  std::size_t pico = gPico.load(std::memory_order_relaxed);
  while (ahora > pico && !gPico.compare_exchange_weak(pico, ahora, std::memory_order_relaxed)) {
  }
}

uintptr_t Redondear(uintptr_t valor, std::size_t a) { return (valor + a - 1) / a * a; }

// An address range of `bytes` that starts on a large page, reserved (no
// memory behind it, nothing may touch it); nullptr when refused.
void* RangoAlineado(std::size_t bytes) {
  void* rango = mmap(nullptr, bytes + kPaginaGrande, PROT_NONE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (rango == MAP_FAILED) return nullptr;
  auto* inicio = static_cast<char*>(rango);
  auto* alineado =
      reinterpret_cast<char*>(Redondear(reinterpret_cast<uintptr_t>(inicio), kPaginaGrande));
  if (alineado > inicio) munmap(inicio, static_cast<std::size_t>(alineado - inicio));
  const std::size_t despues =
      static_cast<std::size_t>(inicio + bytes + kPaginaGrande - (alineado + bytes));
  if (despues > 0) munmap(alineado + bytes, despues);
  return alineado;
}

}  // namespace

void* ReservarPaginasGrandes(std::size_t bytes) {
  void* rango = RangoAlineado(bytes);
  if (rango == nullptr) return nullptr;
  // The reserved range becomes memory where it stands.
  void* run =
      mmap(rango, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
  if (run == MAP_FAILED) {
    munmap(rango, bytes);
    return nullptr;
  }
  // Only a hint: without large pages the run is ordinary memory.
  madvise(run, bytes, MADV_HUGEPAGE);
  Contar(bytes, 0);
  return run;
}

void LiberarPaginasGrandes(void* run, std::size_t bytes) {
  if (run == nullptr) return;
  munmap(run, bytes);
  Contar(0, bytes);
}

void* AgrandarPaginasGrandes(void* run, std::size_t bytes, std::size_t nuevos) {
  // Where it stands, when the range after it is free.
  void* agrandado = mremap(run, bytes, nuevos, 0);
  if (agrandado == MAP_FAILED) {
    // Moved by the kernel to a range that starts on a large page, its pages
    // taken along as they are.
    void* destino = RangoAlineado(nuevos);
    if (destino == nullptr) return nullptr;
    agrandado = mremap(run, bytes, nuevos, MREMAP_MAYMOVE | MREMAP_FIXED, destino);
    if (agrandado == MAP_FAILED) {
      munmap(destino, nuevos);
      return nullptr;
    }
  }
  madvise(agrandado, nuevos, MADV_HUGEPAGE);
  Contar(nuevos, bytes);
  return agrandado;
}

std::size_t PaginasGrandesEnUso() { return gEnUso.load(std::memory_order_relaxed); }
std::size_t PicoPaginasGrandes() { return gPico.load(std::memory_order_relaxed); }
void ReiniciarPicoPaginasGrandes() {
  gPico.store(gEnUso.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

BytesGrandes::~BytesGrandes() { LiberarPaginasGrandes(datos_, capacidad_); }

BytesGrandes::BytesGrandes(BytesGrandes&& other) noexcept
    : datos_(std::exchange(other.datos_, nullptr)),
      tamano_(std::exchange(other.tamano_, 0)),
      capacidad_(std::exchange(other.capacidad_, 0)) {}

BytesGrandes& BytesGrandes::operator=(BytesGrandes&& other) noexcept {
  if (this != &other) {
    LiberarPaginasGrandes(datos_, capacidad_);
    datos_ = std::exchange(other.datos_, nullptr);
    tamano_ = std::exchange(other.tamano_, 0);
    capacidad_ = std::exchange(other.capacidad_, 0);
  }
  return *this;
}

void BytesGrandes::Crecer(std::size_t mas) {
  if (mas > SIZE_MAX / 2 - tamano_) throw std::bad_alloc();
  const std::size_t nueva =
      static_cast<std::size_t>(Redondear(std::max(tamano_ + mas, capacidad_ * 2), kPaginaGrande));
  void* run = datos_ == nullptr ? ReservarPaginasGrandes(nueva)
                                : AgrandarPaginasGrandes(datos_, capacidad_, nueva);
  if (run == nullptr) throw std::bad_alloc();
  datos_ = static_cast<char*>(run);
  capacidad_ = nueva;
}

}  // namespace basic
