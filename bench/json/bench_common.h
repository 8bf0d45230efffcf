#pragma once
// What the product-information benchmarks share: the benchmark program's
// main (a reply of the service comes from support/respuesta_producto.h).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <clocale>

namespace benchjson {

// The benchmark program's process-wide settings, then the run.
inline int Main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  // As the program does: freed heap is kept for the next large reading, and
  // large buffers come from the heap too, so repeated readings do not touch
  // every page anew (page faults cost more than the reading on a virtual
  // machine and would swamp the measurement).
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace benchjson
