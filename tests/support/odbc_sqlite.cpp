#include "support/odbc_sqlite.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "support/test_db.h"

namespace testsupport {

namespace {

namespace fs = std::filesystem;

// The driver's library, or "" when it is not installed.
std::string BibliotecaDriver() {
  for (const char* carpeta : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc",
                              "/usr/lib/odbc", "/usr/local/lib"}) {
    const fs::path ruta = fs::path(carpeta) / "libsqlite3odbc.so";
    if (fs::exists(ruta)) return ruta.string();
  }
  return {};
}

// Registers the driver as "SQLite3" once per test program; false when it is
// not installed.
bool RegistrarDriver() {
  static const bool registrado = [] {
    const std::string biblioteca = BibliotecaDriver();
    if (biblioteca.empty()) return false;
    const fs::path carpeta = fs::temp_directory_path() / "utb-odbc";
    fs::create_directories(carpeta);
    std::ofstream(carpeta / "odbcinst.ini")
        << "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" << biblioteca << "\n";
    std::ofstream(carpeta / "odbc.ini") << "";
    setenv("ODBCSYSINI", carpeta.c_str(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
    setenv("ODBCINI", (carpeta / "odbc.ini").c_str(), 1);
    return true;
  }();
  return registrado;
}

}  // namespace

std::string CadenaOdbc(const TestDb& db) {
#ifdef UTB_SQLITE_EXTENSION_FILE
  const std::string extension = UTB_SQLITE_EXTENSION_FILE;
  if (!fs::exists(extension) || !RegistrarDriver()) return {};
  // The driver waits a second for another connection's lock.
  return "Provider=MSDASQL;Driver={SQLite3};Database=" + db.Path() + ";LoadExt=" + extension +
         ";Timeout=1000;";
#else
  (void)db;
  return {};
#endif
}

}  // namespace testsupport
