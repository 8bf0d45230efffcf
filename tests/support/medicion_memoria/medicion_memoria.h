#pragma once
// The heap that the calling thread takes while a measure lives: the most it
// held at once, above what it held when the measure began. The program that
// links it has its allocation functions counted (the C library's under them;
// under AddressSanitizer, the sanitizer's hooks), so it counts what Qt and
// the standard library take as well.
#include <cstddef>

namespace testsupport {

class MedicionMemoria {
 public:
  MedicionMemoria();
  ~MedicionMemoria();
  MedicionMemoria(const MedicionMemoria&) = delete;
  MedicionMemoria& operator=(const MedicionMemoria&) = delete;

  // Bytes, the most held at once so far.
  std::size_t Pico() const;
};

}  // namespace testsupport
