#include "platform/basic/file_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/basic/runtime_error.h"
#include "platform/basic/system_error_text.h"

namespace basic {

namespace {

// Our temporary files: hidden, named after the program, six random characters.
constexpr std::string_view kPrefijo = ".utbovrix-";
constexpr std::string_view kSufijo = ".tmp";
constexpr std::size_t kAzar = 6;

[[noreturn]] void ErrorAcceso(const std::string& ruta, int numero, const std::string& rutina) {
  throw RuntimeError(
      kErrAccesoArchivo,
      "Error de acceso a la ruta o el archivo: " + ruta + " (" + TextoErrorSistema(numero) + ")",
      rutina);
}

std::string Carpeta(const std::string& ruta) {
  const auto barra = ruta.find_last_of('/');
  if (barra == std::string::npos) return ".";
  return barra == 0 ? "/" : ruta.substr(0, barra);
}

// Writes every byte, going on after a short write or an interruption;
// returns 0 or the error number.
int EscribirTodo(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t resta = bytes.size();
  while (resta > 0) {
    const ssize_t n = write(fd, p, resta);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    p += n;
    resta -= static_cast<std::size_t>(n);
  }
  return 0;
}

void SincronizarCarpeta(const std::string& carpeta) {
  if (const int dfd = open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
}

}  // namespace

bool EsTemporalPropio(std::string_view nombre) {
  if (nombre.size() != kPrefijo.size() + kAzar + kSufijo.size()) return false;
  return nombre.substr(0, kPrefijo.size()) == kPrefijo &&
         nombre.substr(nombre.size() - kSufijo.size()) == kSufijo;
}

void EscribirArchivo(const std::string& ruta, std::string_view bytes, ArchivoExistente existente,
                     const std::string& rutina) {
  const auto existe = [&] {
    throw RuntimeError(kErrArchivoExiste, "El archivo " + ruta + " ya existe", rutina);
  };
  // Refused before anything is written; the rename checks again.
  struct stat st {};
  if (existente == ArchivoExistente::Rehusar && lstat(ruta.c_str(), &st) == 0) existe();

  const std::string carpeta = Carpeta(ruta);
  std::string temporal =
      carpeta + "/" + std::string(kPrefijo) + std::string(kAzar, 'X') + std::string(kSufijo);
  const int fd = mkostemps(temporal.data(), static_cast<int>(kSufijo.size()), O_CLOEXEC);
  if (fd < 0) ErrorAcceso(ruta, errno, rutina);
  // Locked until the file has its name, so a clean-up never takes it from
  // us; the second descriptor keeps the lock past the checked close.
  flock(fd, LOCK_EX | LOCK_NB);
  const int cerrojo = dup(fd);
  struct Suelta {
    int fd;
    ~Suelta() {
      if (fd >= 0) close(fd);
    }
  } suelta{cerrojo};

  int falla = EscribirTodo(fd, bytes);
  // mkostemps creates the file for its owner only; give it the usual rights.
  const mode_t mascara = umask(0);
  umask(mascara);
  if (falla == 0 && fchmod(fd, 0666 & ~mascara) != 0) falla = errno;
  if (falla == 0 && fsync(fd) != 0) falla = errno;
  if (close(fd) != 0 && falla == 0) falla = errno;
  if (falla != 0) {
    unlink(temporal.c_str());
    ErrorAcceso(ruta, falla, rutina);
  }

  int numero = 0;
  if (existente == ArchivoExistente::Reemplazar) {
    if (rename(temporal.c_str(), ruta.c_str()) != 0) numero = errno;
  } else if (renameat2(AT_FDCWD, temporal.c_str(), AT_FDCWD, ruta.c_str(), RENAME_NOREPLACE) != 0) {
    numero = errno;
    // A file system without the no-replace rename (a share): a hard link
    // refuses an existing name as well.
    if (numero == EINVAL || numero == ENOSYS) {
      numero = link(temporal.c_str(), ruta.c_str()) == 0 ? 0 : errno;
      if (numero == 0) unlink(temporal.c_str());
    }
  }
  if (numero != 0) {
    unlink(temporal.c_str());
    if (numero == EEXIST) existe();
    ErrorAcceso(ruta, numero, rutina);
  }
  SincronizarCarpeta(carpeta);
}

int BorrarTemporales(const std::string& carpeta,
                     const std::function<bool(std::string_view)>& tambien) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(carpeta.c_str()), closedir);
  if (!dir) return 0;
  int borrados = 0;
  const int dfd = dirfd(dir.get());
  while (const dirent* entrada = readdir(dir.get())) {
    const std::string_view nombre = entrada->d_name;
    if (!EsTemporalPropio(nombre) && !(tambien && tambien(nombre))) continue;
    const int fd = openat(dfd, entrada->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat st {};
    // Only plain files, and only when no writer holds them.
    const bool libre =
        fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (libre && unlinkat(dfd, entrada->d_name, 0) == 0) ++borrados;
    close(fd);
  }
  return borrados;
}

}  // namespace basic
