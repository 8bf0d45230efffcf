/*
 * Keeps a per-thread balance of heap bytes and its highest value, fed by each block taken or given
 * back. Without AddressSanitizer the C allocation functions are defined here and forward to the C
 * library; with it, two hooks feed the same balance. A MedicionMemoria holds no data of its own:
 * its constructor restarts the thread's balance and its destructor stops it, so it must be made,
 * read and destroyed on one thread.
 */
#include "support/medicion_memoria/medicion_memoria.h"

#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

// Per thread, so that other threads of the program do not count. Plain data:
// the allocation functions read it before anything else is set up.
struct Cuenta {
  bool activa;
  // Signed, because a block taken before the measure may be freed during it: freeing 100 bytes and
  // then taking 40 leaves -60 here and 0 in pico.
  int64_t actual;
  int64_t pico;
};
thread_local constinit Cuenta t_cuenta{false, 0, 0};

void Tomado(std::size_t bytes) {
  Cuenta& c = t_cuenta;
  if (!c.activa) return;
  c.actual += static_cast<int64_t>(bytes);
  c.pico = std::max(c.pico, c.actual);
}

void Devuelto(std::size_t bytes) {
  Cuenta& c = t_cuenta;
  if (c.activa) c.actual -= static_cast<int64_t>(bytes);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define UTB_CON_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UTB_CON_ASAN 1
#endif
#endif

#ifdef UTB_CON_ASAN

// The sanitizer's allocator interface (its header is not installed with
// every compiler).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                              void (*)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void*);
}

namespace {

void AlTomar(const volatile void*, std::size_t bytes) { Tomado(bytes); }
void AlDevolver(const volatile void* p) {
  if (p != nullptr) Devuelto(__sanitizer_get_allocated_size(p));
}

// Kept in a variable only so that its initializer installs the hooks at program start.
[[maybe_unused]] const int kGanchos =
    __sanitizer_install_malloc_and_free_hooks(AlTomar, AlDevolver);

}  // namespace

#else

// The C library's own allocation functions, under the ones defined here.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t bytes) {
  void* p = __libc_malloc(bytes);
  // The usable size, not the one asked for, because free() can learn only that one; both sides
  // must use the same number for the balance to return to zero.
  if (p != nullptr) Tomado(malloc_usable_size(p));
  return p;
}

void* calloc(std::size_t n, std::size_t bytes) {
  void* p = __libc_calloc(n, bytes);
  if (p != nullptr) Tomado(malloc_usable_size(p));
  return p;
}

void* realloc(void* viejo, std::size_t bytes) {
  // Read now, since the old block may be gone after the call.
  const std::size_t antes = viejo != nullptr ? malloc_usable_size(viejo) : 0;
  void* p = __libc_realloc(viejo, bytes);
  if (p == nullptr) return nullptr;  // on failure the old block stays
  // Given back before the new size is added, so growing a sole block from 100 to 200 bytes gives a
  // peak of 200, not 300.
  Devuelto(antes);
  Tomado(malloc_usable_size(p));
  return p;
}

void free(void* p) {
  if (p == nullptr) return;
  Devuelto(malloc_usable_size(p));
  __libc_free(p);
}

void* memalign(std::size_t alineacion, std::size_t bytes) {
  void* p = __libc_memalign(alineacion, bytes);
  if (p != nullptr) Tomado(malloc_usable_size(p));
  return p;
}

void* aligned_alloc(std::size_t alineacion, std::size_t bytes) {
  // Counted once, inside memalign.
  return memalign(alineacion, bytes);
}

int posix_memalign(void** salida, std::size_t alineacion, std::size_t bytes) {
  void* p = memalign(alineacion, bytes);
  if (p == nullptr) return ENOMEM;
  *salida = p;
  return 0;
}
}

#endif

namespace testsupport {

MedicionMemoria::MedicionMemoria() { t_cuenta = Cuenta{true, 0, 0}; }

MedicionMemoria::~MedicionMemoria() { t_cuenta.activa = false; }

std::size_t MedicionMemoria::Pico() const { return static_cast<std::size_t>(t_cuenta.pico); }

}  // namespace testsupport
