/*
 * Reads whole files through an object that owns the descriptor, and turns failed system calls into
 * runtime errors. LeerArchivo pulls fixed blocks from ArchivoLectura until one comes back short,
 * and failures other than a missing file go through ErrorArchivo, which picks the error by errno.
 */
#include "query/archivos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/basic/runtime_error.h"

namespace query {

void ErrorArchivo(const std::string& ruta, int codigo) {
  if (codigo == ENOENT || codigo == ENOTDIR) {
    throw basic::RuntimeError(basic::err::kPathNotFound,
                              "No se encontr\xC3\xB3 la ruta de acceso: " + ruta);
  }
  throw basic::RuntimeError(
      75, "Error de acceso a la ruta o el archivo: " + ruta + " (" + std::strerror(codigo) + ")");
}

ArchivoLectura::ArchivoLectura(const std::string& ruta)
    : ruta_(ruta), fd_(::open(ruta.c_str(), O_RDONLY | O_CLOEXEC)) {
  if (fd_ >= 0) return;
  if (errno == ENOENT) {
    throw basic::RuntimeError(basic::err::kFileNotFound,
                              "No se encontr\xC3\xB3 el archivo: " + ruta);
  }
  ErrorArchivo(ruta, errno);
}

// Runs only for an object whose constructor finished, so fd_ is an open descriptor here.
ArchivoLectura::~ArchivoLectura() { ::close(fd_); }

size_t ArchivoLectura::Largo() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) ErrorArchivo(ruta_, errno);
  return static_cast<size_t>(info.st_size);
}

size_t ArchivoLectura::Leer(char* destino, size_t largo) {
  size_t lleno = 0;
  while (lleno < largo) {
    const ssize_t n = ::read(fd_, destino + lleno, largo - lleno);
    // A signal that interrupts the read is no failure; the same range is asked for again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ErrorArchivo(ruta_, errno);
    if (n == 0) break;
    lleno += static_cast<size_t>(n);
  }
  return lleno;
}

std::string LeerArchivo(const std::string& ruta) {
  ArchivoLectura archivo(ruta);
  std::string datos;
  char bloque[16384];
  while (const size_t n = archivo.Leer(bloque, sizeof bloque)) {
    datos.append(bloque, n);
    // A short block marks the end; a file of exactly 16384 bytes needs a second read, which
    // returns 0 and ends the loop.
    if (n < sizeof bloque) break;
  }
  return datos;
}

}  // namespace query
