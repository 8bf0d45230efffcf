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
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/basic/parallel.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/seams.h"
#include "platform/basic/system_error_text.h"

namespace basic {

namespace {

// Our temporary files: hidden, named after the program, six random characters.
constexpr std::string_view kPrefijo = ".utbovrix-";
constexpr std::string_view kSufijo = ".tmp";
constexpr std::size_t kAzar = 6;

// The answers of a file system that keeps no locks (a share without a lock
// manager): the lock that keeps a file of ours from every other writer and
// clean-up cannot be taken there.
bool SinBloqueos(int numero) { return numero == ENOLCK || numero == EOPNOTSUPP; }

std::string Motivo(int numero) {
  return SinBloqueos(numero)
             ? "la carpeta no admite bloqueos de archivos: " + TextoErrorSistema(numero)
             : TextoErrorSistema(numero);
}

[[noreturn]] void ErrorAcceso(const std::string& ruta, int numero, const std::string& rutina) {
  throw RuntimeError(
      kErrAccesoArchivo,
      "Error de acceso a la ruta o el archivo: " + ruta + " (" + Motivo(numero) + ")", rutina);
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

// Flushes the names a folder holds to the disk; 0 or the error number.
int SincronizarCarpeta(const std::string& carpeta) {
  const int dfd = open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return errno;
  const int numero = GetDisk().Sync(dfd, carpeta, true);
  close(dfd);
  return numero;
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

constexpr int kIntentosTemporal = 100;

// The answers of a file system that cannot rename without replacing.
bool SinRenombreExclusivo(int numero) {
  return numero == EINVAL || numero == ENOSYS || numero == EOPNOTSUPP;
}

// True while the name `ruta` is the file open on `fd`.
bool EsElMismo(int fd, const std::string& ruta) {
  struct stat abierto {};
  struct stat nombrado {};
  return fstat(fd, &abierto) == 0 && lstat(ruta.c_str(), &nombrado) == 0 &&
         abierto.st_dev == nombrado.st_dev && abierto.st_ino == nombrado.st_ino;
}

// Takes the lock of a file just created (empty) under `ruta`, and returns
// the descriptor. A clean-up or a settle that found the name in the moment
// before may hold the lock, or have removed the name already: the file is
// then theirs to decide, left as it is (-1, EEXIST), and the caller makes
// another. A file system that keeps no locks: the file is removed, and -1
// with the lock's own error.
int Bloquear(int fd, const std::string& ruta) {
  const int numero = GetDisk().Lock(fd, ruta);
  if (numero == 0 && EsElMismo(fd, ruta)) return fd;
  if (numero != 0 && numero != EWOULDBLOCK && EsElMismo(fd, ruta)) unlink(ruta.c_str());
  close(fd);
  errno = numero == 0 || numero == EWOULDBLOCK ? EEXIST : numero;
  return -1;
}

// The claim of the name `ruta`: an empty file of ours, created only where no
// file has that name, and locked before anyone else could take it for an
// abandoned claim (should someone have, the name is not ours: EEXIST; a
// claim that cannot be locked is removed at once). Returns the descriptor,
// or -1 with errno set.
int Reclamar(const std::string& ruta) {
  const int fd = open(ruta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  return Bloquear(fd, ruta);
}

// The claim of the name `ruta` that a kill interrupted: an empty plain file
// that no writer holds. Returns its descriptor, locked, or -1.
int ReclamoAbandonado(const std::string& ruta) {
  const int fd = open(ruta.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0 &&
      GetDisk().Lock(fd, ruta) == 0 && EsElMismo(fd, ruta) && fstat(fd, &st) == 0 &&
      st.st_size == 0) {
    return fd;
  }
  close(fd);
  return -1;
}

// Creates our temporary file in `carpeta` under a fresh name, locked. The
// system applies the umask to the rights asked for, as for any new file;
// another file of that name (ours or not) is never touched, another name is
// tried. Returns the descriptor, or -1 with errno set (the lock's own error
// where the folder keeps no locks, and then nothing is left).
int CrearTemporal(const std::string& carpeta, std::string& temporal) {
  for (int intento = 0; intento < kIntentosTemporal; ++intento) {
    temporal = carpeta + "/" + std::string(kPrefijo) + Azar() + std::string(kSufijo);
    const int fd = open(temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    if (Bloquear(fd, temporal) >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// Creates the temporary file under the caller's name `nombre`, locked. A
// file of that name left by an earlier write is removed first, never written
// through (a link there is removed, not followed). The new file is made only
// where no file has that name: one made meanwhile, or someone who took the
// new file before its lock (a settle), is EEXIST, and that file is never
// removed or written here, as it is another's now. Returns as CrearTemporal.
int CrearTemporalDado(const std::string& nombre, std::string& temporal) {
  temporal = nombre;
  if (unlink(nombre.c_str()) != 0 && errno != ENOENT) return -1;
  const int fd = open(nombre.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  return Bloquear(fd, nombre);
}

// Gives our temporary file its name; 0 or the error number. Where the
// folder cannot rename without replacing (a share), a hard link refuses an
// existing name as well, and the temporary name is then removed: a kill
// between the two leaves our temporary file as a second name of the new
// file, which the next clean-up removes (BorrarTemporales) and nothing ever
// puts back in place. (The claim NombrarTemporal makes instead would leave
// an empty file under the target's name, refusing the next write.)
int Renombrar(const std::string& temporal, const std::string& ruta, ArchivoExistente existente) {
  if (existente == ArchivoExistente::Reemplazar)
    return rename(temporal.c_str(), ruta.c_str()) == 0 ? 0 : errno;
  const int numero = GetDisk().RenameNoReplace(temporal, ruta);
  if (!SinRenombreExclusivo(numero)) return numero;
  if (link(temporal.c_str(), ruta.c_str()) != 0) return errno;
  GetDisk().BetweenRenameSteps(temporal, ruta);
  unlink(temporal.c_str());
  return 0;
}

}  // namespace

int NombrarTemporal(const std::string& temporal, const std::string& ruta) {
  int numero = GetDisk().RenameNoReplace(temporal, ruta);
  int reclamo = -1;
  if (SinRenombreExclusivo(numero)) {
    // The name is claimed by an empty file of ours, and the file renamed
    // over it: it never stands under two names. No flush between the two:
    // a power cut leaves one of the states a kill leaves.
    reclamo = Reclamar(ruta);
    numero = reclamo >= 0 ? 0 : errno;
    if (numero == 0) {
      GetDisk().BetweenRenameSteps(temporal, ruta);
      numero = rename(temporal.c_str(), ruta.c_str()) == 0 ? 0 : errno;
      // A claim that the file could not take is given back.
      if (numero != 0 && EsElMismo(reclamo, ruta)) unlink(ruta.c_str());
    }
  }
  if (numero == EEXIST) {
    // An interrupted claim is taken over; any other file keeps its name.
    reclamo = ReclamoAbandonado(ruta);
    if (reclamo >= 0) numero = rename(temporal.c_str(), ruta.c_str()) == 0 ? 0 : errno;
  }
  if (reclamo >= 0) close(reclamo);
  return numero;
}

int VaciarCarpeta(const std::string& carpeta) { return SincronizarCarpeta(carpeta); }

namespace {

// The first write of this process into a folder removes the temporary
// files that killed writes left there (those some writer holds stay):
// every writer's next run cleans up after it, at the cost of one look at
// each folder it writes into.
void LimpiarCarpetaUnaVez(const std::string& carpeta) {
  static std::mutex mutex;
  static std::set<std::string> vistas;
  {
    const std::lock_guard lock(mutex);
    if (!vistas.insert(carpeta).second) return;
  }
  BorrarTemporales(carpeta);
}

}  // namespace

// One file of the batch on its way: the temporary file beside its target,
// locked until it has its name, so a clean-up never takes it from us (a
// second descriptor keeps the lock past the checked close).
struct LoteArchivos::EnCurso {
  std::string ruta;
  std::string carpeta;
  std::string temporal;  // empty once renamed (or never made)
  bool propio = true;    // our own temporary file, not one of the caller's names
  int fd = -1;           // -1 once closed
  int cerrojo = -1;
  std::thread vaciado;  // the flush to disk, under way
  int falla = 0;        // its error number
};

LoteArchivos::LoteArchivos(ArchivoExistente existente, std::string rutina, Durabilidad durabilidad)
    : existente_(existente), rutina_(std::move(rutina)), durabilidad_(durabilidad) {}

LoteArchivos::~LoteArchivos() {
  for (EnCurso& e : archivos_) {
    if (e.vaciado.joinable()) e.vaciado.join();
    if (e.fd >= 0) close(e.fd);
    if (!e.temporal.empty() && !conservar_) unlink(e.temporal.c_str());
    if (e.cerrojo >= 0) close(e.cerrojo);
  }
}

void LoteArchivos::Agregar(const std::string& ruta, std::string_view bytes,
                           const std::string& temporal) {
  if (confirmado_) throw std::logic_error("LoteArchivos::Agregar after Confirmar");
  // Refused before anything is written; the rename checks again.
  struct stat st {};
  if (existente_ == ArchivoExistente::Rehusar && lstat(ruta.c_str(), &st) == 0) Existe(ruta);
  // Written outside the batch, joined to it once complete: several threads
  // may add files at once.
  std::list<EnCurso> nuevo(1);
  EnCurso& e = nuevo.front();
  e.ruta = ruta;
  e.carpeta = Carpeta(ruta);
  e.propio = temporal.empty();
  LimpiarCarpetaUnaVez(e.carpeta);
  e.fd = temporal.empty() ? CrearTemporal(e.carpeta, e.temporal)
                          : CrearTemporalDado(temporal, e.temporal);
  int falla = e.fd < 0 ? errno : 0;
  if (falla == 0) {
    e.cerrojo = dup(e.fd);
    falla = EscribirTodo(e.fd, bytes);
  }
  if (falla != 0) {
    // The file stays out of the batch; the others stay in it.
    if (e.fd >= 0) {
      close(e.fd);
      unlink(e.temporal.c_str());
    }
    if (e.cerrojo >= 0) close(e.cerrojo);
    // A name of the caller's that is taken: the caller chooses another.
    if (e.fd < 0 && !e.propio && falla == EEXIST) {
      throw RuntimeError(kErrArchivoExiste, "El archivo " + temporal + " ya existe", rutina_);
    }
    ErrorAcceso(ruta, falla, rutina_);
  }
  const std::lock_guard lock(mutex_);
  archivos_.splice(archivos_.end(), nuevo);
  // From the second file on, the flushes go on while the caller prepares the
  // next file; a lone file is flushed in this thread at Confirmar (as is any
  // for which no thread can be started).
  if (archivos_.size() < 2 || !durabilidad_.vaciar_archivo) return;
  for (EnCurso& f : archivos_) {
    if (f.vaciado.joinable()) continue;
    try {
      f.vaciado = std::thread([&f] { f.falla = GetDisk().Sync(f.fd, f.temporal, false); });
    } catch (const std::system_error&) {
    }
  }
}

void LoteArchivos::Vaciar(bool siempre) {
  for (EnCurso& e : archivos_) {
    if (e.vaciado.joinable()) {
      e.vaciado.join();
    } else if (durabilidad_.vaciar_archivo || siempre) {
      e.falla = GetDisk().Sync(e.fd, e.temporal, false);
    }
  }
  for (const EnCurso& e : archivos_) {
    if (e.falla != 0) ErrorAcceso(e.ruta, e.falla, rutina_);
  }
}

void LoteArchivos::Asegurar() {
  if (confirmado_) throw std::logic_error("LoteArchivos::Asegurar after Confirmar");
  Vaciar(true);
  // Each folder once, the first file of the folder naming a failure.
  std::vector<const EnCurso*> carpetas;
  for (const EnCurso& e : archivos_) {
    const bool vista = std::any_of(carpetas.begin(), carpetas.end(),
                                   [&](const EnCurso* c) { return c->carpeta == e.carpeta; });
    if (!vista) carpetas.push_back(&e);
  }
  for (const EnCurso* c : carpetas) {
    if (const int numero = SincronizarCarpeta(c->carpeta); numero != 0) {
      ErrorAcceso(c->ruta, numero, rutina_);
    }
  }
  // Closed now, each close checked (a share may report a lost write only
  // there); the second descriptor keeps the lock.
  for (EnCurso& e : archivos_) {
    const int numero = close(e.fd) != 0 ? errno : 0;
    e.fd = -1;
    if (numero != 0) ErrorAcceso(e.ruta, numero, rutina_);
  }
  Comprobar();
  asegurado_ = true;
}

void LoteArchivos::Comprobar() const {
  for (const EnCurso& e : archivos_) {
    if (!e.temporal.empty() && !EsElMismo(e.cerrojo >= 0 ? e.cerrojo : e.fd, e.temporal)) {
      ErrorAcceso(e.ruta, ENOENT, rutina_);
    }
  }
}

void LoteArchivos::Conservar() { conservar_ = true; }

bool LoteArchivos::Sostiene(const std::string& ruta) const {
  return std::any_of(archivos_.begin(), archivos_.end(), [&](const EnCurso& e) {
    return e.cerrojo >= 0 && EsElMismo(e.cerrojo, ruta);
  });
}

void LoteArchivos::Soltar() {
  conservar_ = true;
  for (EnCurso& e : archivos_) {
    if (e.vaciado.joinable()) e.vaciado.join();
    if (e.fd >= 0) close(e.fd);
    if (e.cerrojo >= 0) close(e.cerrojo);
    e.fd = -1;
    e.cerrojo = -1;
  }
}

void LoteArchivos::Confirmar() {
  if (confirmado_) return;
  confirmado_ = true;
  if (!asegurado_) Vaciar(false);
  for (EnCurso& e : archivos_) {
    if (e.fd >= 0 && close(e.fd) != 0 && e.falla == 0) e.falla = errno;
    e.fd = -1;
  }
  for (const EnCurso& e : archivos_) {
    if (e.falla != 0) ErrorAcceso(e.ruta, e.falla, rutina_);
  }

  // Each folder at once: its files renamed in order, then the folder flushed
  // once (also when a rename failed: the files before it are in place). A
  // failed rename stops its folder only; a folder that cannot be flushed
  // names its first file.
  struct PorCarpeta {
    std::vector<EnCurso*> archivos;
    EnCurso* fallido = nullptr;
    int numero = 0;
  };
  std::vector<PorCarpeta> carpetas;
  for (EnCurso& e : archivos_) {
    auto it = std::find_if(carpetas.begin(), carpetas.end(), [&](const PorCarpeta& c) {
      return c.archivos.front()->carpeta == e.carpeta;
    });
    if (it == carpetas.end()) it = carpetas.insert(carpetas.end(), PorCarpeta{});
    it->archivos.push_back(&e);
  }
  EnParalelo(carpetas.size(), [&](std::size_t i) {
    PorCarpeta& c = carpetas[i];
    for (EnCurso* e : c.archivos) {
      c.numero = e->propio || existente_ == ArchivoExistente::Reemplazar
                     ? Renombrar(e->temporal, e->ruta, existente_)
                     : NombrarTemporal(e->temporal, e->ruta);
      if (c.numero != 0) {
        c.fallido = e;
        break;
      }
      e->temporal.clear();
    }
    if (durabilidad_.vaciar_carpeta && c.fallido != c.archivos.front()) {
      const int numero = SincronizarCarpeta(c.archivos.front()->carpeta);
      if (numero != 0 && c.fallido == nullptr) {
        c.fallido = c.archivos.front();
        c.numero = numero;
      }
    }
  });
  for (EnCurso& e : archivos_) {
    for (const PorCarpeta& c : carpetas) {
      if (c.fallido != &e) continue;
      if (c.numero == EEXIST) Existe(e.ruta);
      ErrorAcceso(e.ruta, c.numero, rutina_);
    }
  }
}

void LoteArchivos::Existe(const std::string& ruta) const {
  throw RuntimeError(kErrArchivoExiste, "El archivo " + ruta + " ya existe", rutina_);
}

void EscribirArchivos(std::span<const ArchivoNuevo> archivos, ArchivoExistente existente,
                      const std::string& rutina, Durabilidad durabilidad) {
  // With Rehusar, every target is checked before anything is written.
  if (existente == ArchivoExistente::Rehusar) {
    for (const ArchivoNuevo& archivo : archivos) {
      struct stat st {};
      if (lstat(archivo.ruta.c_str(), &st) == 0)
        throw RuntimeError(kErrArchivoExiste, "El archivo " + archivo.ruta + " ya existe", rutina);
    }
  }
  LoteArchivos lote(existente, rutina, durabilidad);
  for (const ArchivoNuevo& archivo : archivos) lote.Agregar(archivo.ruta, archivo.bytes);
  lote.Confirmar();
}

void EscribirArchivo(const std::string& ruta, std::string_view bytes, ArchivoExistente existente,
                     const std::string& rutina, Durabilidad durabilidad) {
  const ArchivoNuevo archivo{ruta, bytes};
  EscribirArchivos(std::span(&archivo, 1), existente, rutina, durabilidad);
}

namespace {

// True while `nombre`, in the folder open on `carpeta`, is the file open on
// `fd`.
bool EsElMismoEn(int fd, int carpeta, const std::string& nombre) {
  struct stat abierto {};
  struct stat nombrado {};
  return fstat(fd, &abierto) == 0 &&
         fstatat(carpeta, nombre.c_str(), &nombrado, AT_SYMLINK_NOFOLLOW) == 0 &&
         abierto.st_dev == nombrado.st_dev && abierto.st_ino == nombrado.st_ino;
}

// Removes from the folder open on `carpeta` our temporary files that no
// writer holds, deciding while holding each one.
void BorrarTemporalesEn(int carpeta) {
  const int copia = dup(carpeta);
  if (copia < 0) return;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(copia), closedir);
  if (!dir) {
    close(copia);
    return;
  }
  rewinddir(dir.get());
  std::vector<std::string> nombres;
  while (const dirent* entrada = readdir(dir.get())) {
    if (EsTemporalPropio(entrada->d_name)) nombres.emplace_back(entrada->d_name);
  }
  for (const std::string& nombre : nombres) {
    const int fd = openat(carpeta, nombre.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        EsElMismoEn(fd, carpeta, nombre)) {
      unlinkat(carpeta, nombre.c_str(), 0);
    }
    close(fd);
  }
}

}  // namespace

void EscribirArchivoEnCarpeta(int carpeta, const std::string& nombre, const std::string& ruta,
                              std::string_view bytes, unsigned permisos,
                              const std::string& rutina) {
  BorrarTemporalesEn(carpeta);
  const std::string carpetaRuta = Carpeta(ruta);
  // Our temporary file under a fresh name, locked from the moment it has it
  // (a second descriptor keeps the lock past the checked close).
  std::string temporal;
  int fd = -1;
  for (int intento = 0; fd < 0; ++intento) {
    if (intento == kIntentosTemporal) ErrorAcceso(ruta, EEXIST, rutina);
    temporal = std::string(kPrefijo) + Azar() + std::string(kSufijo);
    fd = openat(carpeta, temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                static_cast<mode_t>(permisos));
    if (fd < 0 && errno != EEXIST) ErrorAcceso(ruta, errno, rutina);
    if (fd < 0) continue;
    const int numero = GetDisk().Lock(fd, carpetaRuta + "/" + temporal);
    if (numero == 0 && EsElMismoEn(fd, carpeta, temporal)) break;
    // A folder that keeps no locks: the file is removed, and the lock's
    // own error told.
    const bool sinBloqueos = numero != 0 && numero != EWOULDBLOCK;
    if (sinBloqueos && EsElMismoEn(fd, carpeta, temporal)) unlinkat(carpeta, temporal.c_str(), 0);
    close(fd);
    fd = -1;
    if (sinBloqueos) ErrorAcceso(ruta, numero, rutina);
  }
  const int cerrojo = dup(fd);
  int falla = EscribirTodo(fd, bytes);
  if (falla == 0 && fchmod(fd, static_cast<mode_t>(permisos)) != 0) falla = errno;
  if (falla == 0) falla = GetDisk().Sync(fd, carpetaRuta + "/" + temporal, false);
  if (close(fd) != 0 && falla == 0) falla = errno;
  if (falla == 0 && renameat(carpeta, temporal.c_str(), carpeta, nombre.c_str()) != 0) {
    falla = errno;
  }
  if (falla != 0) unlinkat(carpeta, temporal.c_str(), 0);
  if (cerrojo >= 0) close(cerrojo);
  if (falla == 0) falla = GetDisk().Sync(carpeta, carpetaRuta, true);
  if (falla != 0) ErrorAcceso(ruta, falla, rutina);
}

ArchivoRetenido::ArchivoRetenido(std::string ruta, int fd) : ruta_(std::move(ruta)), fd_(fd) {}

ArchivoRetenido::~ArchivoRetenido() {
  if (fd_ >= 0) close(fd_);
}

bool ArchivoRetenido::EnSuLugar() const { return EsElMismo(fd_, ruta_); }

int ArchivoRetenido::Leer(std::string& bytes, std::size_t tope) const {
  struct stat st {};
  if (fstat(fd_, &st) != 0) return errno;
  if (st.st_size < 0 || static_cast<std::size_t>(st.st_size) > tope) return EFBIG;
  // As many bytes as the file had when it was looked at; it is held, so no
  // writer changes it meanwhile.
  bytes.assign(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t leidos = 0;
  while (leidos < bytes.size()) {
    const ssize_t n =
        pread(fd_, bytes.data() + leidos, bytes.size() - leidos, static_cast<off_t>(leidos));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    leidos += static_cast<std::size_t>(n);
  }
  return 0;
}

int ArchivoRetenido::Borrar() {
  if (!EnSuLugar()) return kNoRetenido;
  return unlink(ruta_.c_str()) == 0 ? 0 : errno;
}

int ArchivoRetenido::Nombrar(const std::string& destino) {
  if (!EnSuLugar()) return kNoRetenido;
  return NombrarTemporal(ruta_, destino);
}

int ArchivoRetenido::Reescribir(std::string_view bytes) {
  std::string temporal;
  const int fd = CrearTemporal(Carpeta(ruta_), temporal);
  if (fd < 0) return errno;
  const int cerrojo = dup(fd);
  int numero = cerrojo < 0 ? errno : EscribirTodo(fd, bytes);
  if (numero == 0) numero = GetDisk().Sync(fd, temporal, false);
  if (close(fd) != 0 && numero == 0) numero = errno;
  // The new file, complete and held, replaces the held one under its name
  // in one step: the name never stands empty, nor for two files.
  if (numero == 0 && !EnSuLugar()) numero = kNoRetenido;
  if (numero == 0 && rename(temporal.c_str(), ruta_.c_str()) != 0) numero = errno;
  if (numero != 0) {
    unlink(temporal.c_str());
    if (cerrojo >= 0) close(cerrojo);
    return numero;
  }
  close(fd_);
  fd_ = cerrojo;
  return 0;
}

int ProbarBloqueos(const std::string& carpeta) {
  std::string temporal;
  const int fd = CrearTemporal(carpeta, temporal);
  if (fd < 0) return errno;
  unlink(temporal.c_str());
  close(fd);
  return 0;
}

int ResolverTemporales(const std::string& carpeta, const std::function<bool(std::string_view)>& es,
                       const std::function<bool(ArchivoRetenido&)>& resolver) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(carpeta.c_str()), closedir);
  if (!dir) return 0;
  std::vector<std::string> nombres;
  while (const dirent* entrada = readdir(dir.get())) {
    if (es(entrada->d_name)) nombres.emplace_back(entrada->d_name);
  }
  int hechos = 0;
  const int dfd = dirfd(dir.get());
  for (const std::string& nombre : nombres) {
    const int fd = openat(dfd, nombre.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    ArchivoRetenido retenido(carpeta + "/" + nombre, fd);
    struct stat st {};
    // Only plain files, and only when no writer holds them; the decision is
    // made holding the file, so no writer can take it meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || GetDisk().Lock(fd, retenido.Ruta()) != 0 ||
        !retenido.EnSuLugar()) {
      continue;
    }
    if (resolver(retenido)) ++hechos;
  }
  if (hechos > 0) SincronizarCarpeta(carpeta);
  return hechos;
}

int BorrarTemporales(const std::string& carpeta,
                     const std::function<bool(std::string_view)>& tambien) {
  return ResolverTemporales(
      carpeta,
      [&](std::string_view nombre) {
        return EsTemporalPropio(nombre) || (tambien && tambien(nombre));
      },
      [](ArchivoRetenido& retenido) { return retenido.Borrar() == 0; });
}

}  // namespace basic
