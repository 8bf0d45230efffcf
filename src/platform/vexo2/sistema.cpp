#include "platform/vexo2/sistema.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/basic/file_writer.h"
#include "platform/basic/paths.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/seams.h"
#include "platform/basic/system_error_text.h"

namespace vexo2 {

std::string Sistema::ObtenerNombrePC() const { return basic::GetHost().ComputerName(); }

std::string Sistema::ObtenerUsuarioWindows() const { return basic::GetHost().UserName(); }

std::string Sistema::ObtenerCarpetaTrabajo() const {
  basic::Host& host = basic::GetHost();
  std::string base = host.Env("XDG_STATE_HOME").value_or("");
  if (base.empty()) base = basic::JoinPath(basic::HomeFolder(), ".local/state");
  std::string folder = basic::JoinPath(base, "utbovrix");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

std::string Sistema::ObtenerCarpetaTemporalPropia(const std::string& rutina) const {
  const uid_t usuario = geteuid();
  const std::string carpeta =
      basic::JoinPath(basic::CarpetaTemporal(), "utbovrix-" + std::to_string(usuario));
  const auto rehusar = [&](const std::string& motivo) {
    return basic::RuntimeError(basic::kErrAccesoArchivo,
                               "No se puede usar la carpeta temporal " + carpeta + ": " + motivo,
                               rutina);
  };
  if (mkdir(carpeta.c_str(), 0700) == 0) {
    // Made now by this user: the rights are set whatever the umask took.
    if (chmod(carpeta.c_str(), 0700) != 0) throw rehusar(basic::TextoErrorSistema(errno));
  } else if (errno != EEXIST) {
    throw rehusar(basic::TextoErrorSistema(errno));
  }
  struct stat datos {};
  if (lstat(carpeta.c_str(), &datos) != 0) throw rehusar(basic::TextoErrorSistema(errno));
  if (!S_ISDIR(datos.st_mode)) throw rehusar("no es una carpeta.");
  if (datos.st_uid != usuario) throw rehusar("pertenece a otro usuario.");
  if ((datos.st_mode & 07777) != 0700) {
    char permisos[8];
    std::snprintf(permisos, sizeof permisos, "%04o", datos.st_mode & 07777);
    throw rehusar(std::string("otros usuarios pueden entrar en ella (permisos ") + permisos +
                  "; deben ser 0700).");
  }
  return carpeta;
}

Sistema& gSistema() {
  static Sistema instance;
  return instance;
}

}  // namespace vexo2
