#pragma once
// The one way the program writes a whole file.
//
//   basic::EscribirArchivo(ruta, bytes, basic::ArchivoExistente::Reemplazar, "MiRutina");
//
// The bytes (already encoded by the caller: Windows-1252 for the plant's text
// files, as they are for the rest) go first to a temporary file of ours beside
// the target, in the same folder. Every write, the flush to disk and the close
// are checked; only when all of them succeeded is the temporary file renamed
// into place, in one step. So the target is either the old file, byte for
// byte, or the complete new one: never empty, never cut, whatever fails (a
// full disk, a file-size limit, a lost share, a kill at any moment).
//
// The temporary file is created with the usual rights (0666 less the
// process's umask, applied by the system itself), so the new file gets the
// rights any new file would. Writers in several threads at once are safe.
//
// Several files that belong together (the thumbnails of one picture) go
// through LoteArchivos or EscribirArchivos: all of them are written and
// flushed at once before the first is renamed, and each folder is flushed
// once, which costs much less than writing them one after the other.
//
// A kill leaves at most a temporary file of ours behind. The first write of
// a process into a folder removes those (BorrarTemporales): a writer still
// at work keeps its file locked from the moment it has its name, and such a
// file is left alone. A folder whose file system keeps no locks (a share
// without a lock manager) cannot tell the two apart: every write there fails
// with the lock's own error, and leaves nothing behind.
//
// By default a write survives a power cut once it has returned. A caller
// whose files are worth less than the wait may say so with a Durabilidad;
// it never changes the old-or-whole-new rule while the machine stays up.
#include <cerrno>
#include <functional>
#include <list>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace basic {

// What to do when a file of the target's name already exists.
enum class ArchivoExistente {
  Reemplazar,  // the new file takes its place
  Rehusar,     // nothing is written; error 58 "El archivo ... ya existe"
};

// What a write waits for besides its own success. Each member lowered is a
// choice of the caller, never a default.
struct Durabilidad {
  // The new content is on disk before the file takes the target's name. Only
  // a cache whose files are fetched again when one does not read back whole
  // may go without: after a power cut such a file may be empty, cut short or
  // hold zeros.
  bool vaciar_archivo = true;
  // The folder is flushed after the rename, so that the new name itself
  // survives a power cut. Without it a power cut may bring the old file
  // back, whole, as if the write had not been made.
  bool vaciar_carpeta = true;
};

// Error numbers raised by EscribirArchivo.
inline constexpr long kErrArchivoExiste = 58;
inline constexpr long kErrAccesoArchivo = 75;

// Writes `bytes` as the whole content of the file `ruta`. Throws
// basic::RuntimeError with source `rutina`: kErrArchivoExiste when the file
// exists and `existente` is Rehusar; kErrAccesoArchivo, "Error de acceso a la
// ruta o el archivo: <ruta> (<reason>)", on any other failure. On a throw the
// target is as it was before and no temporary file is left.
void EscribirArchivo(const std::string& ruta, std::string_view bytes, ArchivoExistente existente,
                     const std::string& rutina, Durabilidad durabilidad = {});

// Writes `bytes` as the whole content of the file `nombre` in the folder open
// on the descriptor `carpeta`, as EscribirArchivo does with Reemplazar, and
// gives the file the rights `permisos` (whatever the umask) before it takes
// its name. Every step is made on the descriptor, never through a path: the
// file goes into the very folder the caller opened and checked, even when
// that folder's path names another one by then (in a folder that others may
// write, a folder can be renamed away and another put in its place). `ruta`
// names the file in the errors. Our temporary files that killed writes left
// in that folder are removed first (one some writer still holds stays).
void EscribirArchivoEnCarpeta(int carpeta, const std::string& nombre, const std::string& ruta,
                              std::string_view bytes, unsigned permisos, const std::string& rutina);

// One file of a batch: its path and its whole content.
struct ArchivoNuevo {
  std::string ruta;
  std::string_view bytes;
};

// Writes several files (distinct paths, in any folders) as EscribirArchivo
// writes one, with the same errors: a LoteArchivos of them all, confirmed.
// With Rehusar, every target is checked before anything is written.
void EscribirArchivos(std::span<const ArchivoNuevo> archivos, ArchivoExistente existente,
                      const std::string& rutina, Durabilidad durabilidad = {});

// Several files that belong together, given one by one:
//
//   basic::LoteArchivos lote(basic::ArchivoExistente::Reemplazar, "MiRutina");
//   for (...) lote.Agregar(ruta, bytes);  // each written, its flush started
//   lote.Confirmar();                     // all flushed, then renamed
//
// Agregar writes the file to its temporary file and, once the batch has two,
// starts the flushes to disk (the caller can prepare the next file
// meanwhile; none when the Durabilidad goes without); it throws as
// EscribirArchivo does (with Rehusar, error 58 for an existing target), and
// then that file is not in the batch; the others stay in it.
// Confirmar waits for every flush and only then renames the files into place
// (in the order given within a folder, folders at once) and flushes each
// folder once. Up to the renames, any failure leaves every target as it was;
// a folder that cannot be flushed after them raises error 75 naming its
// first file (its files are the new ones then, but may not survive a power
// cut).
// Should a rename fail (the target became a folder, the share went away, with
// Rehusar a file of that name appeared), that file and those after it in its
// folder are as they were, and every other file is the new one, complete; the
// error names the first file (in the order given) that failed.
// A batch dropped without Confirmar, or after a throw, removes its temporary
// files: none is ever left.
// Several threads may call Agregar at once (files given so are renamed in
// the order their Agregar ended); Confirmar comes after all of them.
// Agregar's `temporal`, when given, names the temporary file instead of one
// of ours: a path in the target's folder that a file format of the caller
// knows (a file of that name already there is removed first). The caller
// must keep every other writer of that name away until Confirmar (or the
// batch's end) is done: a lock of its own, or a name no other can make.
// Should someone take the new file in the instant before its lock (a
// settle), it is theirs: error 58 naming it, the file left to them, and the
// caller chooses another name. With Rehusar such a file takes its name as
// NombrarTemporal gives it.
class LoteArchivos {
 public:
  LoteArchivos(ArchivoExistente existente, std::string rutina, Durabilidad durabilidad = {});
  ~LoteArchivos();
  LoteArchivos(const LoteArchivos&) = delete;
  LoteArchivos& operator=(const LoteArchivos&) = delete;

  void Agregar(const std::string& ruta, std::string_view bytes, const std::string& temporal = {});
  void Confirmar();

  // For files whose taking their names waits on something else (a commit):
  // Asegurar flushes every file, then each folder, so that the temporary
  // files, under their names, survive a power cut (whatever the Durabilidad
  // says), and closes them, each close checked; the targets are as they
  // were and the files stay locked. Comprobar raises error 75 for a
  // temporary file that no longer stands under its name (removed or
  // replaced by someone else since). After Conservar, the temporary files a
  // failed or missing Confirmar leaves stay where they are (with the locks
  // given up at the batch's end) instead of being removed; Soltar keeps
  // them too and gives up the locks at once, so that a settle can take
  // them. A caller that gives the files their names itself (NombrarTemporal,
  // while the batch holds them) leaves Confirmar out.
  void Asegurar();
  void Comprobar() const;
  void Conservar();
  void Soltar();
  // True while the batch holds the file that `ruta` names (whatever name it
  // had when added).
  bool Sostiene(const std::string& ruta) const;

 private:
  struct EnCurso;
  [[noreturn]] void Existe(const std::string& ruta) const;
  // Waits for every flush (makes them when `siempre` or the Durabilidad
  // asks); error 75 names the first file that failed.
  void Vaciar(bool siempre);

  ArchivoExistente existente_;
  std::string rutina_;
  Durabilidad durabilidad_;
  std::mutex mutex_;             // guards archivos_ while files are added
  std::list<EnCurso> archivos_;  // a list: each flush thread holds its element
  bool confirmado_ = false;
  bool asegurado_ = false;
  bool conservar_ = false;
};

// True for the name of one of our temporary files.
bool EsTemporalPropio(std::string_view nombre);

// Removes from `carpeta` the temporary files that an interrupted write left:
// ours, and those for which `tambien` (when given) answers true (names an
// earlier version of a caller used). A file that some writer still holds is
// kept. Returns how many were removed; a folder that cannot be read gives 0.
int BorrarTemporales(const std::string& carpeta,
                     const std::function<bool(std::string_view)>& tambien = {});

// What an act on a held file answers when its path no longer names it.
inline constexpr int kNoRetenido = ESTALE;

// A file that a settle holds (see ResolverTemporales): its path, and the
// descriptor whose lock keeps every writer and every other settle away from
// the file. While the settle waits (on a database, say) the path may come to
// name another file (someone removed or renamed it, and another writer
// used the name again): every act below first checks that the path still
// names the held file, and otherwise does nothing and answers kNoRetenido.
class ArchivoRetenido {
 public:
  ArchivoRetenido(std::string ruta, int fd);  // takes over the descriptor
  ~ArchivoRetenido();
  ArchivoRetenido(const ArchivoRetenido&) = delete;
  ArchivoRetenido& operator=(const ArchivoRetenido&) = delete;

  const std::string& Ruta() const { return ruta_; }
  bool EnSuLugar() const;
  // The held file's whole content, when it has at most `tope` bytes (else
  // EFBIG): 0 or the error number.
  int Leer(std::string& bytes, std::size_t tope) const;
  // Removes the held file: 0 or the error number.
  int Borrar();
  // Gives the held file the name `destino` (NombrarTemporal).
  int Nombrar(const std::string& destino);
  // Puts a file of `bytes`, complete on disk, in the held file's place
  // under its path, in one step, and holds it instead: 0, or the error
  // number with the held file as it was.
  int Reescribir(std::string_view bytes);

 private:
  std::string ruta_;
  int fd_;
};

// Settles the temporary files in `carpeta` that an interrupted LoteArchivos
// left under the caller's names (`es` recognises them by name), one by one
// while holding it, so no writer takes it meanwhile; a file some writer
// still holds is left alone. `resolver` is given the held file and removes
// it or gives it its name, through the held file's acts, as the caller's
// format says, answering whether it did either; a throw from it leaves that
// file and the rest as they are. The folder is flushed once after, when any
// was settled. Returns how many were settled.
int ResolverTemporales(const std::string& carpeta, const std::function<bool(std::string_view)>& es,
                       const std::function<bool(ArchivoRetenido&)>& resolver);

// Whether files of ours can be written into `carpeta`: a temporary file is
// made there, locked and removed. 0, or the error number (the lock's own
// where the folder keeps no locks); nothing is left either way.
int ProbarBloqueos(const std::string& carpeta);

// Gives a temporary file of the caller's names (see Agregar), which the
// caller holds, the name `ruta`, never replacing a file of that name: 0,
// EEXIST when the name is taken, or the error number. Where the folder
// cannot rename without replacing (a share), the name is first claimed by an
// empty file, created only where no file has that name and held, and the
// file is then renamed over the claim: it never stands under two names, so
// no settle can put a second copy in place after the first was moved away.
// A kill between the two steps leaves the claim; an empty file of that name
// that no writer holds is taken for one (the caller's files are never
// empty) and the file takes its place.
int NombrarTemporal(const std::string& temporal, const std::string& ruta);

// Flushes the names `carpeta` holds to the disk: 0 or the error number.
int VaciarCarpeta(const std::string& carpeta);

}  // namespace basic
