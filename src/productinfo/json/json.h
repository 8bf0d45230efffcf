#pragma once
// The lenient JSON reader. Commas between members are optional, keys may be
// bare or quoted with either quote, blanks, parentheses and comments are
// skipped between tokens. It never raises: each problem becomes a line of the
// error text, and whatever was read before it is kept.
#include <QString>
#include <string>
#include <string_view>

#include "productinfo/json/valor_json.h"

namespace json {

// A reading and its problems, for callers that keep their own state.
struct LecturaJSON {
  ValorJSON raiz;  // an object or a list; empty when the text holds neither
  QString errores;
};

LecturaJSON LeerJSON(const QString& texto);
// UTF-8 bytes, decoded once; a leading byte-order mark is dropped.
LecturaJSON LeerJSON(std::string_view utf8);

// The reader with its program-wide error text: the root (an object when the
// first significant character is "{", a list for "["; otherwise the empty
// value and the error text "Invalid JSON").
ValorJSON ParsearJSON(const QString& texto);
ValorJSON ParsearJSON(std::string_view utf8);
// The error text of the last ParsearJSON; "" when it met no problem.
QString ObtenerErroresJSON();

// Limits of the reader: containers opened inside this many open ones are
// refused; quoted excerpts of "the rest of the text" are cut; the error text
// stops growing.
inline constexpr int kMaxProfundidad = 512;
inline constexpr int kMaxExtracto = 200;
inline constexpr int kMaxErrores = 65536;

}  // namespace json
