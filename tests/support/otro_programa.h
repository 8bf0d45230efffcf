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

// Another program that takes the database, at once or the moment a statement
// of ours begins: armed with a piece of text, it takes it when the next
// statement whose text holds that piece (without regard to case) starts
// running on a connection opened after this object was made, before that
// statement has taken any lock itself. A lock that arrives just after a
// wait, without any race. It holds it until Soltar() (or its end).
class BloqueoAlEjecutar {
 public:
  explicit BloqueoAlEjecutar(const std::string& ruta);
  ~BloqueoAlEjecutar();
  BloqueoAlEjecutar(const BloqueoAlEjecutar&) = delete;
  BloqueoAlEjecutar& operator=(const BloqueoAlEjecutar&) = delete;

  // `escribe`: it writes (holds the whole database); else it reads (a read
  // transaction left open, which lets others read and write but not
  // commit).
  void Armar(const std::string& texto, bool escribe);
  // It takes the database now.
  void Tomar(bool escribe);
  // The database was taken.
  bool Tomada() const;
  void Soltar();

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace testsupport
