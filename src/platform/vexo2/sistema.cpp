/*
 * Answers the machine and user names from the host seam, creates the work folder, and opens a
 * per-user temporary folder as a held descriptor. AbrirCarpetaTemporalPropia checks that folder
 * and returns it as a CarpetaPropia, which owns the descriptor and closes it when destroyed. After
 * writing through the descriptor, ComprobarRuta tells whether the path still names the same
 * folder.
 */
#include "platform/vexo2/sistema.h"

#include <fcntl.h>
#include <limits.h>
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
  // An unset variable and an empty one both fall back to the home folder.
  std::string base = host.Env("XDG_STATE_HOME").value_or("");
  if (base.empty()) base = basic::JoinPath(basic::HomeFolder(), ".local/state");
  std::string folder = basic::JoinPath(base, "utbovrix");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

CarpetaPropia::~CarpetaPropia() {
  if (fd_ >= 0) close(fd_);
}

// The source is left with -1, so its destructor closes nothing and the descriptor keeps a single
// owner.
CarpetaPropia::CarpetaPropia(CarpetaPropia&& otra) noexcept
    : fd_(std::exchange(otra.fd_, -1)), ruta_(std::move(otra.ruta_)) {}

void CarpetaPropia::ComprobarRuta(const std::string& rutina) const {
  struct stat abierta {};
  struct stat nombrada {};
  // Device and inode together identify a folder. lstat does not follow a link, so a link at the
  // path counts as a replacement even if it leads to the held folder.
  if (fstat(fd_, &abierta) == 0 && lstat(ruta_.c_str(), &nombrada) == 0 &&
      abierta.st_dev == nombrada.st_dev && abierta.st_ino == nombrada.st_ino) {
    return;
  }
  std::string donde;
  char actual[PATH_MAX];
  const std::string enlace = "/proc/self/fd/" + std::to_string(fd_);
  const ssize_t largo = readlink(enlace.c_str(), actual, sizeof actual);
  // readlink cuts a long path without an error, so a result that fills the buffer is not trusted
  // and the place is left out of the message.
  if (largo > 0 && static_cast<size_t>(largo) < sizeof actual) {
    donde = "; lo escrito quedó en " + std::string(actual, static_cast<size_t>(largo)) +
            ", que sólo su usuario puede leer";
  }
  throw basic::RuntimeError(basic::kErrAccesoArchivo,
                            "La carpeta temporal " + ruta_ +
                                " fue reemplazada por otra mientras se escribía en ella" + donde +
                                ".",
                            rutina);
}

CarpetaPropia Sistema::AbrirCarpetaTemporalPropia(const std::string& rutina) const {
  const uid_t usuario = geteuid();
  const std::string temporal = basic::CarpetaTemporal();
  const std::string nombre = "utbovrix-" + std::to_string(usuario);
  const std::string carpeta = basic::JoinPath(temporal, nombre);
  const auto rehusar = [&](const std::string& motivo) {
    return basic::RuntimeError(basic::kErrAccesoArchivo,
                               "No se puede usar la carpeta temporal " + carpeta + ": " + motivo,
                               rutina);
  };
  // Everything from here on is made on descriptors: the temporary folder
  // may be one that others can write, where a name can be swapped at any
  // moment.
  const int padre = open(temporal.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (padre < 0) throw rehusar(basic::TextoErrorSistema(errno));
  // Closes the parent on every way out, the throws below included.
  struct Padre {
    int fd;
    ~Padre() { close(fd); }
  } cerrarPadre{padre};
  // EEXIST is the usual case after the first run; creada later decides whether wrong rights are
  // corrected or refused.
  const bool creada = mkdirat(padre, nombre.c_str(), 0700) == 0;
  if (!creada && errno != EEXIST) throw rehusar(basic::TextoErrorSistema(errno));
  const int fd = openat(padre, nombre.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // Saved first, because fstatat may overwrite errno.
    const int numero = errno;
    struct stat datos {};
    if (numero == ELOOP || numero == ENOTDIR) throw rehusar("no es una carpeta.");
    if (fstatat(padre, nombre.c_str(), &datos, AT_SYMLINK_NOFOLLOW) == 0 &&
        datos.st_uid != usuario) {
      throw rehusar("pertenece a otro usuario.");
    }
    throw rehusar(basic::TextoErrorSistema(numero));
  }
  // From here the object owns fd, so each throw below also closes it.
  CarpetaPropia propia(fd, carpeta);
  struct stat datos {};
  if (fstat(fd, &datos) != 0) throw rehusar(basic::TextoErrorSistema(errno));
  if (!S_ISDIR(datos.st_mode)) throw rehusar("no es una carpeta.");
  if (datos.st_uid != usuario) throw rehusar("pertenece a otro usuario.");
  const mode_t permisos = datos.st_mode & 07777;
  // With umask 0277 a new folder gets 0500, which is set to 0700; an existing folder with 0500 is
  // refused instead.
  if (creada && (permisos & 077) == 0 && permisos != 0700) {
    // Made now by this user and closed to others: the rights the umask or the
    // parent's set-group bit changed are set as they must be.
    if (fchmod(fd, 0700) != 0) throw rehusar(basic::TextoErrorSistema(errno));
  } else if (permisos != 0700) {
    char texto[8];
    std::snprintf(texto, sizeof texto, "%04o", permisos);
    throw rehusar(std::string("otros usuarios pueden entrar en ella (permisos ") + texto +
                  "; deben ser 0700).");
  }
  basic::GetDisk().FolderChecked(carpeta);
  return propia;
}

Sistema& gSistema() {
  static Sistema instance;
  return instance;
}

}  // namespace vexo2
