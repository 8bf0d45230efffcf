#pragma once
// JSON texts of a given size in the shapes that weigh most on a reader: the
// hostile ones that a broken or hostile service could send (a value in every
// two or three bytes), and a realistic reply of the product service. Header
// only: the tests and the benchmarks read it.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "support/respuesta_producto.h"

namespace testsupport {

// `cabeza`, then `pieza` as many times as the whole stays within `bytes`,
// then `cola`. Built by doubling: the tests build 8 MB texts without
// optimisation.
inline std::string JsonFijo(std::size_t bytes, const std::string& cabeza, const std::string& pieza,
                            const std::string& cola) {
  const std::size_t cuerpo = (bytes - cabeza.size() - cola.size()) / pieza.size() * pieza.size();
  std::string s;
  s.reserve(cabeza.size() + cuerpo + cola.size());
  s = pieza;
  while (s.size() * 2 <= cuerpo) s.append(s);
  s.append(s, 0, cuerpo - s.size());
  return cabeza + s + cola;
}

// An object of bare keys that no other member has ("a:1b:1...ba:1..."),
// without "e" or "E" (a key glued to the number before it would lengthen the
// number), within `bytes`.
inline std::string JsonClavesUnicas(std::size_t bytes) {
  static const char kLetras[] = "abcdfghijklmnopqrstuvwxyz";
  std::string s = "{";
  s.reserve(bytes);
  char clave[16];
  for (int i = 0;; ++i) {
    std::size_t n = 0;
    for (int resto = i; n == 0 || resto > 0; resto /= 24) clave[n++] = kLetras[resto % 24];
    if (s.size() + n + 3 > bytes) break;
    s.append(clave, n);
    s += ":1";
  }
  return s + "}";
}

struct FormaJSON {
  const char* nombre;
  bool estricto;  // JSON that any reader takes (commas, quoted keys)
  // Read by the tests just under the web client's cap; the others at an
  // eighth of it, which tells as much per byte and spares the slow builds.
  bool al_tope;
  std::function<std::string(std::size_t bytes)> texto;
};

inline const std::vector<FormaJSON>& FormasJSON() {
  static const std::vector<FormaJSON> formas = {
      {"empty objects in the prices of a reply", false, true,
       [](std::size_t b) { return JsonFijo(b, "{\"data\":{\"prices\":[", "{}", "]}}"); }},
      {"a list of empty objects", true, true,
       [](std::size_t b) { return JsonFijo(b, "[{}", ",{}", "]"); }},
      {"a list of empty lists", true, true,
       [](std::size_t b) { return JsonFijo(b, "[[]", ",[]", "]"); }},
      {"a list of numbers", true, true, [](std::size_t b) { return JsonFijo(b, "[1", ",1", "]"); }},
      {"a realistic reply", true, true,
       [](std::size_t b) { return RespuestaProducto(static_cast<int>(b / 200)); }},
      {"empty lists without commas", false, false,
       [](std::size_t b) { return JsonFijo(b, "[", "[]", "]"); }},
      {"empty texts without commas", false, false,
       [](std::size_t b) { return JsonFijo(b, "[", "\"\"", "]"); }},
      {"texts with escapes", true, false,
       [](std::size_t b) { return JsonFijo(b, "[", "\"\\u00e9\\n\",", "\"\"]"); }},
      {"long numbers", true, false,
       [](std::size_t b) { return JsonFijo(b, "[", "12345678901234567890,", "0]"); }},
      {"an object of many short keys", false, false, JsonClavesUnicas},
  };
  return formas;
}

}  // namespace testsupport
