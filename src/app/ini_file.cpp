/*
 * Falls back to the plain joined path when no file matches, so callers get a path even without a
 * file.
 */
#include "app/ini_file.h"

#include "platform/basic/paths.h"

namespace app {

namespace {

const char kArchivoIni[] = "Dorvial.INI";

}  // namespace

std::string RutaArchivoIni() {
  const std::string carpeta = basic::DataFolder();
  return basic::FindFileNoCase(carpeta, kArchivoIni)
      .value_or(basic::JoinPath(carpeta, kArchivoIni));
}

}  // namespace app
