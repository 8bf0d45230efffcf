#pragma once
// Memory for what takes megabytes at once (the rows of a large result, a
// file built in memory before it is written). It comes straight from the
// system in runs aligned to the processor's large page (2 MB) and offered to
// the kernel as large pages: filling it then costs one page fault per large
// page instead of one per 4 KB page, and a fresh page is what memory costs
// most (on a virtual machine a fault costs tens of microseconds). Where the
// kernel gives no large pages the run is ordinary memory. (no Qt)
#include <cstddef>
#include <cstring>
#include <string_view>

namespace basic {

inline constexpr std::size_t kPaginaGrande = std::size_t{2} * 1024 * 1024;

// A run of `bytes` (a multiple of kPaginaGrande) of zeroed memory that starts
// on a large page; nullptr when the system refuses it.
void* ReservarPaginasGrandes(std::size_t bytes);
// The run of `bytes` at `run`, given back.
void LiberarPaginasGrandes(void* run, std::size_t bytes);
// The run of `bytes` at `run` made `nuevos` bytes long (a multiple of
// kPaginaGrande), where it stands or moved by the kernel with what it holds
// (its pages are moved, not copied); nullptr when the system refuses, the
// run then as it was.
void* AgrandarPaginasGrandes(void* run, std::size_t bytes, std::size_t nuevos);

// Bytes of large pages held now, and the most held at once since the last
// ReiniciarPicoPaginasGrandes (for measurements).
std::size_t PaginasGrandesEnUso();
std::size_t PicoPaginasGrandes();
void ReiniciarPicoPaginasGrandes();

// Bytes appended one after another in one run of large pages that grows
// without its contents being copied: a file of tens of megabytes built in
// memory.
class BytesGrandes {
 public:
  BytesGrandes() = default;
  ~BytesGrandes();
  BytesGrandes(BytesGrandes&& other) noexcept;
  BytesGrandes& operator=(BytesGrandes&& other) noexcept;
  BytesGrandes(const BytesGrandes&) = delete;
  BytesGrandes& operator=(const BytesGrandes&) = delete;

  void append(std::string_view bytes) {
    if (capacidad_ - tamano_ < bytes.size()) Crecer(bytes.size());
    if (!bytes.empty()) std::memcpy(datos_ + tamano_, bytes.data(), bytes.size());
    tamano_ += bytes.size();
  }
  BytesGrandes& operator+=(std::string_view bytes) {
    append(bytes);
    return *this;
  }
  BytesGrandes& operator+=(char c) {
    if (capacidad_ == tamano_) Crecer(1);
    datos_[tamano_++] = c;
    return *this;
  }

  const char* data() const { return datos_; }
  std::size_t size() const { return tamano_; }
  bool empty() const { return tamano_ == 0; }
  std::size_t capacity() const { return capacidad_; }
  std::string_view view() const { return {datos_, tamano_}; }
  operator std::string_view() const { return view(); }  // NOLINT: reads as its bytes

 private:
  // Room for `mas` bytes more; raises std::bad_alloc when the system
  // refuses it.
  void Crecer(std::size_t mas);

  char* datos_ = nullptr;
  std::size_t tamano_ = 0;
  std::size_t capacidad_ = 0;
};

}  // namespace basic
