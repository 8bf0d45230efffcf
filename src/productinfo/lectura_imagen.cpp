/*
 * Keeps one atomic work count for the whole process.
 */
#include "productinfo/lectura_imagen.h"

namespace productinfo {

namespace {

std::atomic<int64_t> trabajo{0};

}  // namespace

int64_t TrabajoDeLectura() { return trabajo.load(std::memory_order_relaxed); }

// Relaxed order loses no addition, but orders no other memory between threads.
void ContarTrabajo(int64_t unidades) { trabajo.fetch_add(unidades, std::memory_order_relaxed); }

}  // namespace productinfo
