#pragma once
// Statement texts searched and rewritten without regard to letter case, as
// the look-ups compare table, column and statement texts.
#include <string>
#include <string_view>

namespace query {

// Position of the first `buscado` in `texto` without regard to case (npos
// when absent).
size_t BuscarSinCaso(std::string_view texto, std::string_view buscado);
inline bool ContieneSinCaso(std::string_view texto, std::string_view buscado) {
  return BuscarSinCaso(texto, buscado) != std::string::npos;
}
// Every `buscado` (any case) replaced by `nuevo`.
std::string ReemplazarSinCaso(std::string_view texto, std::string_view buscado,
                              std::string_view nuevo);

}  // namespace query
