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

// `cabeza`, then `pieza(i)` for i = 0, 1, ... while the whole stays within
// `bytes`, then `cola`.
inline std::string JsonRepetido(std::size_t bytes, const std::string& cabeza,
                                const std::function<std::string(int)>& pieza,
                                const std::string& cola) {
  std::string s = cabeza;
  s.reserve(bytes);
  for (int i = 0;; ++i) {
    const std::string p = pieza(i);
    if (s.size() + p.size() + cola.size() > bytes) break;
    s += p;
  }
  return s + cola;
}

inline std::string JsonFijo(std::size_t bytes, const std::string& cabeza, const std::string& pieza,
                            const std::string& cola) {
  return JsonRepetido(
      bytes, cabeza, [&](int) { return pieza; }, cola);
}

// A bare key that no other member of the object has, without "e" or "E" (a
// key glued to the number before it would lengthen the number).
inline std::string ClaveUnica(int i) {
  static const char kLetras[] = "abcdfghijklmnopqrstuvwxyz";
  std::string k;
  do {
    k += kLetras[i % 24];
    i /= 24;
  } while (i > 0);
  return k;
}

struct FormaJSON {
  const char* nombre;
  bool estricto;  // JSON that any reader takes (commas, quoted keys)
  std::function<std::string(std::size_t bytes)> texto;
};

inline const std::vector<FormaJSON>& FormasJSON() {
  static const std::vector<FormaJSON> formas = {
      {"empty objects in the prices of a reply", false,
       [](std::size_t b) { return JsonFijo(b, "{\"data\":{\"prices\":[", "{}", "]}}"); }},
      {"a list of empty objects", true,
       [](std::size_t b) { return JsonFijo(b, "[{}", ",{}", "]"); }},
      {"a list of empty lists", true, [](std::size_t b) { return JsonFijo(b, "[[]", ",[]", "]"); }},
      {"a list of numbers", true, [](std::size_t b) { return JsonFijo(b, "[1", ",1", "]"); }},
      {"a realistic reply", true,
       [](std::size_t b) { return RespuestaProducto(static_cast<int>(b / 200)); }},
      {"empty lists without commas", false,
       [](std::size_t b) { return JsonFijo(b, "[", "[]", "]"); }},
      {"empty texts without commas", false,
       [](std::size_t b) { return JsonFijo(b, "[", "\"\"", "]"); }},
      {"texts with escapes", true,
       [](std::size_t b) { return JsonFijo(b, "[", "\"\\u00e9\\n\",", "\"\"]"); }},
      {"long numbers", true,
       [](std::size_t b) { return JsonFijo(b, "[", "12345678901234567890,", "0]"); }},
      {"an object of many short keys", false,
       [](std::size_t b) {
         return JsonRepetido(
             b, "{", [](int i) { return ClaveUnica(i) + ":1"; }, "}");
       }},
  };
  return formas;
}

}  // namespace testsupport
