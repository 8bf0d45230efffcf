#pragma once
// A fresh folder of a benchmark's own under the temporary folder (TMPDIR
// when it is set), named after the benchmark with a unique ending. The
// caller removes it.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::filesystem::path CarpetaTemporalDeBanco(const std::string& nombre) {
  std::string plantilla = (std::filesystem::temp_directory_path() / (nombre + "-XXXXXX")).string();
  if (!mkdtemp(plantilla.data())) std::abort();
  return plantilla;
}
