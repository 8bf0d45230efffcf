/*
 * Holds Spanish texts shown for a locked database and for a rollback still owed, puts such texts
 * into SQLite's messages, and gives bounds-checked access to the Errors collection.
 */
#include "platform/adodb/errors.h"

#include <string_view>

#include "platform/adodb/engine.h"
#include "platform/basic/runtime_error.h"

namespace adodb {

const char* const kTextoBaseBloqueada =
    "La base de datos está siendo usada por otro programa o puesto de trabajo. Espere a que "
    "termine e intente nuevamente.";

const char* const kTextoTransaccionRetenida =
    "No se pudo deshacer la transacción: lo hecho en ella no se confirmó, pero puede seguir "
    "pendiente en el servidor, que mantiene sus bloqueos hasta que termine la sesión. Cierre el "
    "programa para terminarla.";

std::string TextoSqlite(std::string mensaje) {
  struct Texto {
    std::string_view sqlite;
    const char* operador;
  };
  static const Texto kTextos[] = {
      {"database is locked", kTextoBaseBloqueada},
      {"database or disk is full",
       "No hay lugar en el disco para la base de datos (la base de datos o el disco están "
       "llenos). Libere espacio e intente nuevamente."},
      {"attempt to write a readonly database",
       "No se puede escribir en la base de datos: es de solo lectura para este programa."},
  };
  // Only the matched words are replaced, at their first occurrence, so any text around "database
  // is locked" stays. A message with no match returns unchanged.
  for (const Texto& t : kTextos) {
    const auto donde = mensaje.find(t.sqlite);
    if (donde != std::string::npos) mensaje.replace(donde, t.sqlite.size(), t.operador);
  }
  return mensaje;
}

// The reference points into the collection, so it must not be used after Replace or Clear.
const Error& Errors::Item(long index) const {
  // Negative values are refused before the cast, which would turn -1 into a huge index. An empty
  // collection refuses every index.
  if (index < 0 || index >= Count()) {
    throw basic::RuntimeError(basic::err::kItemNotFound,
                              "Item cannot be found in the collection corresponding to the "
                              "requested name or ordinal.",
                              "ADODB.Errors");
  }
  return items_[static_cast<size_t>(index)];
}

}  // namespace adodb
