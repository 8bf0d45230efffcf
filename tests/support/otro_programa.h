#pragma once
// Another program on the same database file, as a plant has them: a reader
// in the middle of a long report holding its read transaction, which keeps
// every commit of the others waiting and then refused; and an engine that
// refuses to roll back. Both act on the file through SQLite itself, so the
// system's engines (the embedded one and the SQLite ODBC driver) meet them
// as they would meet the real thing.
#include <string>

struct sqlite3;

namespace testsupport {

// Holds a read transaction on the database file at `ruta` from Leer() until
// Soltar() (or its end).
class LectorAbierto {
 public:
  explicit LectorAbierto(const std::string& ruta);
  ~LectorAbierto();
  LectorAbierto(const LectorAbierto&) = delete;
  LectorAbierto& operator=(const LectorAbierto&) = delete;

  void Leer();
  void Soltar();

 private:
  sqlite3* db_ = nullptr;
  bool leyendo_ = false;
};

// While armed, every ROLLBACK statement sent to SQLite by a connection
// opened after this object was made is refused ("not authorized"), and the
// transaction it was to undo stays open, as when an engine refuses it.
class RollbackRechazado {
 public:
  RollbackRechazado();
  ~RollbackRechazado();
  RollbackRechazado(const RollbackRechazado&) = delete;
  RollbackRechazado& operator=(const RollbackRechazado&) = delete;

  // The next `veces` ROLLBACKs are refused.
  void Armar(int veces = 1);
  // ROLLBACKs refused so far.
  int Rechazados() const;
};

}  // namespace testsupport
