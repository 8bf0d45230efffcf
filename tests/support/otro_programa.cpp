/*
 * Plays the other program by means of SQLite's automatic extensions, which run on each connection
 * opened after they are registered. One installs an authorizer that refuses rollbacks, the other a
 * trace that takes the database when an awaited statement starts. The callbacks and the classes
 * share the globals below, so two live objects of the same class would overwrite each other's
 * state, except LectorAbierto, which keeps its own.
 */
#include "support/otro_programa.h"

#include <sqlite3.h>
#include <strings.h>

#include <cctype>
#include <stdexcept>
#include <string>

namespace testsupport {

namespace {

// SQLITE_ROW and SQLITE_DONE are successes too. `db` is null when the opening itself is checked,
// and the message then ends in "sin base".
void Exigir(sqlite3* db, int rc, const char* que) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
    throw std::runtime_error(std::string(que) + ": " + (db ? sqlite3_errmsg(db) : "sin base"));
  }
}

int gRechazosPendientes = 0;
int gRechazados = 0;

// SQLite calls it while it prepares a statement, so a denied ROLLBACK fails there and never runs.
// Each refusal uses up one of the pending ones.
int Autorizador(void*, int accion, const char* a, const char*, const char*, const char*) {
  if (accion == SQLITE_TRANSACTION && gRechazosPendientes > 0 && a != nullptr &&
      strcasecmp(a, "ROLLBACK") == 0) {
    --gRechazosPendientes;
    ++gRechazados;
    return SQLITE_DENY;
  }
  return SQLITE_OK;
}

int InstalarAutorizador(sqlite3* db, const char**, const sqlite3_api_routines*) {
  sqlite3_set_authorizer(db, Autorizador, nullptr);
  return SQLITE_OK;
}

using Extension = void (*)();

// Registration wants a function without parameters, though SQLite calls it with three; the same
// pointer must be given again to cancel it.
Extension EntradaAutorizador() { return reinterpret_cast<Extension>(&InstalarAutorizador); }

// BloqueoAlEjecutar: the other program's connection, what it waits for and
// whether it holds the database.
sqlite3* gOtro = nullptr;
// Empty means not armed.
std::string gTextoEsperado;
bool gEscribe = false;
bool gTomada = false;

bool ContieneSinMayusculas(const std::string& texto, const std::string& parte) {
  const auto baja = [](std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  return baja(texto).find(baja(parte)) != std::string::npos;
}

void TomarBase() {
  // A plain BEGIN takes no lock until something is read, hence the SELECT; BEGIN EXCLUSIVE locks
  // at once.
  const char* orden = gEscribe ? "BEGIN EXCLUSIVE" : "BEGIN; SELECT count(*) FROM sqlite_master;";
  gTomada = sqlite3_exec(gOtro, orden, nullptr, nullptr, nullptr) == SQLITE_OK;
  // Cleared even on failure, so each arming makes one attempt.
  gTextoEsperado.clear();
}

// Runs inside the call that starts the statement, so the lock is in place before that statement
// goes on.
int AlEmpezar(unsigned tipo, void*, void*, void* x) {
  if (tipo != SQLITE_TRACE_STMT || gOtro == nullptr || gTextoEsperado.empty() || gTomada) return 0;
  const char* sql = static_cast<const char*>(x);
  if (sql != nullptr && ContieneSinMayusculas(sql, gTextoEsperado)) TomarBase();
  return 0;
}

int InstalarTraza(sqlite3* db, const char**, const sqlite3_api_routines*) {
  if (db != gOtro) sqlite3_trace_v2(db, SQLITE_TRACE_STMT, AlEmpezar, nullptr);
  return SQLITE_OK;
}

Extension EntradaTraza() { return reinterpret_cast<Extension>(&InstalarTraza); }

}  // namespace

LectorAbierto::LectorAbierto(const std::string& ruta) {
  Exigir(nullptr, sqlite3_open_v2(ruta.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr), ruta.c_str());
}

LectorAbierto::~LectorAbierto() {
  Soltar();
  sqlite3_close_v2(db_);
}

void LectorAbierto::Leer() {
  if (leyendo_) return;
  Exigir(db_, sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr), "BEGIN");
  // The first read takes the shared lock and keeps it to the end of the
  // transaction.
  Exigir(db_, sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr),
         "SELECT");
  leyendo_ = true;
}

void LectorAbierto::Soltar() {
  if (!leyendo_) return;
  sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  leyendo_ = false;
}

RollbackRechazado::RollbackRechazado() {
  gRechazosPendientes = 0;
  gRechazados = 0;
  sqlite3_auto_extension(EntradaAutorizador());
}

RollbackRechazado::~RollbackRechazado() {
  // Connections still open keep their authorizer after the cancellation; with nothing pending it
  // lets every statement pass.
  gRechazosPendientes = 0;
  sqlite3_cancel_auto_extension(EntradaAutorizador());
}

// Replaces what was pending: Armar(2), one refusal and Armar(1) leave one, not two.
void RollbackRechazado::Armar(int veces) { gRechazosPendientes = veces; }

int RollbackRechazado::Rechazados() const { return gRechazados; }

BloqueoAlEjecutar::BloqueoAlEjecutar(const std::string& ruta) {
  Exigir(nullptr, sqlite3_open_v2(ruta.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr),
         ruta.c_str());
  gOtro = db_;
  gTextoEsperado.clear();
  gTomada = false;
  // Registered after db_ is opened, so the other program's own connection carries no trace.
  sqlite3_auto_extension(EntradaTraza());
}

BloqueoAlEjecutar::~BloqueoAlEjecutar() {
  sqlite3_cancel_auto_extension(EntradaTraza());
  Soltar();
  // Traces left on open connections find null here and do nothing.
  gOtro = nullptr;
  gTextoEsperado.clear();
  sqlite3_close_v2(db_);
}

void BloqueoAlEjecutar::Armar(const std::string& texto, bool escribe) {
  gTextoEsperado = texto;
  gEscribe = escribe;
}

void BloqueoAlEjecutar::Tomar(bool escribe) {
  if (gTomada) return;
  gEscribe = escribe;
  TomarBase();
  // A direct call can report failure; the trace cannot, so after Armar() the test asks Tomada().
  if (!gTomada) throw std::runtime_error(std::string("no se tomo la base: ") + sqlite3_errmsg(db_));
}

bool BloqueoAlEjecutar::Tomada() const { return gTomada; }

void BloqueoAlEjecutar::Soltar() {
  // Also disarms when the database was never taken.
  gTextoEsperado.clear();
  if (!gTomada) return;
  sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  gTomada = false;
}

}  // namespace testsupport
