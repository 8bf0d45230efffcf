#pragma once
// Whole files read and written as bytes, for the mask and width file tests.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace query::prueba {

inline std::string Leer(const std::filesystem::path& ruta) {
  std::ifstream in(ruta, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Escribir(const std::filesystem::path& ruta, const std::string& datos) {
  std::ofstream(ruta, std::ios::binary) << datos;
}

}  // namespace query::prueba
