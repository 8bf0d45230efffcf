/*
 * Finds and replaces text ignoring ASCII case: matches are located in folded copies, whose offsets
 * also hold in the original, so unmatched text keeps its own case.
 */
#include "query/texto_consulta.h"

#include <string>

namespace query {

namespace {

// Letters folded byte by byte (ASCII only), so positions stay those of the
// text itself.
std::string Plegar(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return r;
}

}  // namespace

size_t BuscarSinCaso(std::string_view texto, std::string_view buscado) {
  if (buscado.empty()) return 0;
  const std::string t = Plegar(texto);
  return t.find(Plegar(buscado));
}

std::string ReemplazarSinCaso(std::string_view texto, std::string_view buscado,
                              std::string_view nuevo) {
  // An empty search text would match without advancing `desde`, and the loop would never end.
  if (buscado.empty()) return std::string(texto);
  const std::string t = Plegar(texto);
  const std::string b = Plegar(buscado);
  std::string r;
  size_t desde = 0;
  for (size_t p = t.find(b); p != std::string::npos; p = t.find(b, desde)) {
    r.append(texto.substr(desde, p - desde));
    r.append(nuevo);
    // Resumes past the match, so inserted text is not searched again: "aAa" with "aa" replaced by
    // "b" gives "ba".
    desde = p + b.size();
  }
  r.append(texto.substr(desde));
  return r;
}

}  // namespace query
