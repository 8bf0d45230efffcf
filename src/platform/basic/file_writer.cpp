#include "platform/basic/file_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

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

namespace {

// Six random name characters. Each thread draws from its own generator; a
// name taken already is simply passed over (see CrearTemporal).
std::string Azar() {
  static constexpr std::string_view kLetras =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 generador = [] {
    std::random_device semilla;
    return std::mt19937_64((std::uint64_t{semilla()} << 32) ^ semilla());
  }();
  std::uniform_int_distribution<std::size_t> letra(0, kLetras.size() - 1);
  std::string azar(kAzar, 'X');
  for (char& c : azar) c = kLetras[letra(generador)];
  return azar;
}

// One file of a batch on its way: the temporary file beside its target, open
// for writing and locked until it has its name, so a clean-up never takes it
// from us (a second descriptor keeps the lock past the checked close).
struct EnCurso {
  const ArchivoNuevo* archivo = nullptr;
  std::string carpeta;
  std::string temporal;  // empty once renamed
  int fd = -1;           // -1 once closed
  int cerrojo = -1;
};

// Whatever the batch has not finished: open descriptors closed, temporary
// files not renamed removed.
struct Lote {
  std::vector<EnCurso> archivos;
  ~Lote() {
    for (EnCurso& e : archivos) {
      if (e.fd >= 0) close(e.fd);
      if (!e.temporal.empty()) unlink(e.temporal.c_str());
      if (e.cerrojo >= 0) close(e.cerrojo);
    }
  }
};

// Runs paso(0) .. paso(n - 1), each in a thread of its own when there are
// several (in this one when no thread can be started), and returns when all
// are done.
void EnParalelo(std::size_t n, const std::function<void(std::size_t)>& paso) {
  std::vector<std::thread> hilos;
  hilos.reserve(n);
  for (std::size_t i = 1; i < n; ++i) {
    try {
      hilos.emplace_back(paso, i);
    } catch (const std::system_error&) {
      paso(i);
    }
  }
  if (n > 0) paso(0);
  for (std::thread& hilo : hilos) hilo.join();
}

// Creates our temporary file in `carpeta` under a fresh name. The system
// applies the umask to the rights asked for, as for any new file; another
// file of that name (ours or not) is never touched, another name is tried.
// Returns the descriptor, or -1 with errno set.
int CrearTemporal(const std::string& carpeta, std::string& temporal) {
  for (int intento = 0; intento < 100; ++intento) {
    temporal = carpeta + "/" + std::string(kPrefijo) + Azar() + std::string(kSufijo);
    const int fd = open(temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Gives the temporary file its name; 0 or the error number.
int Renombrar(const std::string& temporal, const std::string& ruta, ArchivoExistente existente) {
  if (existente == ArchivoExistente::Reemplazar)
    return rename(temporal.c_str(), ruta.c_str()) == 0 ? 0 : errno;
  if (renameat2(AT_FDCWD, temporal.c_str(), AT_FDCWD, ruta.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  const int numero = errno;
  // A file system without the no-replace rename (a share): a hard link
  // refuses an existing name as well.
  if (numero != EINVAL && numero != ENOSYS) return numero;
  if (link(temporal.c_str(), ruta.c_str()) != 0) return errno;
  unlink(temporal.c_str());
  return 0;
}

}  // namespace

void EscribirArchivo(const std::string& ruta, std::string_view bytes, ArchivoExistente existente,
                     const std::string& rutina) {
  const ArchivoNuevo archivo{ruta, bytes};
  EscribirArchivos(std::span(&archivo, 1), existente, rutina);
}

void EscribirArchivos(std::span<const ArchivoNuevo> archivos, ArchivoExistente existente,
                      const std::string& rutina) {
  const auto existe = [&](const std::string& ruta) {
    throw RuntimeError(kErrArchivoExiste, "El archivo " + ruta + " ya existe", rutina);
  };
  // Refused before anything is written; the rename checks again.
  if (existente == ArchivoExistente::Rehusar) {
    for (const ArchivoNuevo& archivo : archivos) {
      struct stat st {};
      if (lstat(archivo.ruta.c_str(), &st) == 0) existe(archivo.ruta);
    }
  }

  Lote lote;
  lote.archivos.reserve(archivos.size());
  for (const ArchivoNuevo& archivo : archivos) {
    EnCurso& e = lote.archivos.emplace_back();
    e.archivo = &archivo;
    e.carpeta = Carpeta(archivo.ruta);
    e.fd = CrearTemporal(e.carpeta, e.temporal);
    if (e.fd < 0) {
      const int numero = errno;
      e.temporal.clear();
      ErrorAcceso(archivo.ruta, numero, rutina);
    }
    flock(e.fd, LOCK_EX | LOCK_NB);
    e.cerrojo = dup(e.fd);
    if (const int falla = EscribirTodo(e.fd, archivo.bytes); falla != 0)
      ErrorAcceso(archivo.ruta, falla, rutina);
  }
  // The files are flushed at once, so their waits overlap and the system
  // joins them into fewer disk flushes.
  std::vector<int> fallas(lote.archivos.size(), 0);
  EnParalelo(lote.archivos.size(), [&](std::size_t i) {
    if (fsync(lote.archivos[i].fd) != 0) fallas[i] = errno;
  });
  for (std::size_t i = 0; i < lote.archivos.size(); ++i) {
    EnCurso& e = lote.archivos[i];
    if (close(e.fd) != 0 && fallas[i] == 0) fallas[i] = errno;
    e.fd = -1;
  }
  for (std::size_t i = 0; i < lote.archivos.size(); ++i) {
    if (fallas[i] != 0) ErrorAcceso(lote.archivos[i].archivo->ruta, fallas[i], rutina);
  }

  // Each folder that got a file is flushed once, also when a later rename
  // fails (the files before it are in place).
  std::vector<std::string> carpetas;
  const auto sincronizar = [&] {
    EnParalelo(carpetas.size(), [&](std::size_t i) { SincronizarCarpeta(carpetas[i]); });
  };
  for (EnCurso& e : lote.archivos) {
    if (const int numero = Renombrar(e.temporal, e.archivo->ruta, existente); numero != 0) {
      sincronizar();
      if (numero == EEXIST) existe(e.archivo->ruta);
      ErrorAcceso(e.archivo->ruta, numero, rutina);
    }
    e.temporal.clear();
    if (std::find(carpetas.begin(), carpetas.end(), e.carpeta) == carpetas.end())
      carpetas.push_back(e.carpeta);
  }
  sincronizar();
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
