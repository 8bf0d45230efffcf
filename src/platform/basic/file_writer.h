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
// through EscribirArchivos: all of them are written and flushed before the
// first is renamed, and each folder is flushed once, which costs much less
// than writing them one after the other.
//
// A kill leaves at most a temporary file of ours behind; BorrarTemporales
// removes those (a writer still at work keeps its file locked, and such a
// file is left alone).
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace basic {

// What to do when a file of the target's name already exists.
enum class ArchivoExistente {
  Reemplazar,  // the new file takes its place
  Rehusar,     // nothing is written; error 58 "El archivo ... ya existe"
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
                     const std::string& rutina);

// One file of a batch: its path and its whole content.
struct ArchivoNuevo {
  std::string ruta;
  std::string_view bytes;
};

// Writes several files (distinct paths, in any folders) as EscribirArchivo
// writes one, with the same errors. Every temporary file is written and
// flushed first; a failure up to there (or, with Rehusar, any target that
// already exists) leaves every target as it was. Then the files are renamed
// into place in the order given: should a rename fail (the target became a
// folder, the share went away, with Rehusar a file of that name appeared),
// the files before it are already the new ones, complete, and it and those
// after it are as they were; the error names the file that failed. No
// temporary file is left on any throw.
void EscribirArchivos(std::span<const ArchivoNuevo> archivos, ArchivoExistente existente,
                      const std::string& rutina);

// True for the name of one of our temporary files.
bool EsTemporalPropio(std::string_view nombre);

// Removes from `carpeta` the temporary files that an interrupted write left:
// ours, and those for which `tambien` (when given) answers true (names an
// earlier version of a caller used). A file that some writer still holds is
// kept. Returns how many were removed; a folder that cannot be read gives 0.
int BorrarTemporales(const std::string& carpeta,
                     const std::function<bool(std::string_view)>& tambien = {});

}  // namespace basic
