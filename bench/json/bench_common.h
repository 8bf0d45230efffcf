#pragma once
// What the product-information benchmarks share: a reply of the service with
// a number of offers, and the benchmark program's main.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace benchjson {

// A reply of the product service with `offers` shop offers (about 165 bytes
// each).
inline std::string Reply(int offers) {
  std::string s =
      "{\"data\":{\"description\":\"Queso cremoso horma x 4 kg\",\"imageLinkToDownload\":"
      "\"http://img.example.invalid/7790001.jpg\",\"imageName\":\"7790001.jpg\","
      "\"descriptionBrand\":\"La Seren\xC3\xADsima\",\"descriptionUnitOfMeasurement\":\"KG\","
      "\"prices\":[";
  char buf[256];
  for (int i = 0; i < offers; ++i) {
    std::snprintf(buf, sizeof buf,
                  "%s{\"commerce\":\"Comercio %d\",\"priceDate\":\"2026-%02d-%02dT10:15:00\","
                  "\"currentPrice\":%d.%02d,\"isAvailable\":%s,\"availableQuantity\":%d,"
                  "\"url\":\"https://shop%d.example.invalid/p/7790001?ref=%d\"}",
                  i ? "," : "", i, i % 12 + 1, i % 28 + 1, 1000 + i % 9000, i % 100,
                  i % 3 ? "true" : "false", i % 500, i % 50, i);
    s += buf;
  }
  return s + "]}}";
}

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
