#include "support/otro_programa.h"

#include <sqlite3.h>
#include <strings.h>

#include <stdexcept>

namespace testsupport {

namespace {

void Exigir(sqlite3* db, int rc, const char* que) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
    throw std::runtime_error(std::string(que) + ": " + (db ? sqlite3_errmsg(db) : "sin base"));
  }
}

int gRechazosPendientes = 0;
int gRechazados = 0;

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

Extension EntradaAutorizador() { return reinterpret_cast<Extension>(&InstalarAutorizador); }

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
  gRechazosPendientes = 0;
  sqlite3_cancel_auto_extension(EntradaAutorizador());
}

void RollbackRechazado::Armar(int veces) { gRechazosPendientes = veces; }

int RollbackRechazado::Rechazados() const { return gRechazados; }

}  // namespace testsupport
